// The motion-lint trace and the element tree of headless runs, read back from
// the files the run wrote.
#include "kelp/tooling/trace/run_outputs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/testing/json_member.h"

namespace kelp::tooling::trace {
namespace {

// Application state behind most runs here. The ordinary field's text has to show up in the tree,
// while the secure field's text is searched for in the whole tree file and must not be found.
struct Form {
  el::EditState password = [] {
    el::EditState s = el::EditState::from_text("hunter2");
    s.set_secure(true);
    return s;
  }();
  el::EditState name = el::EditState::from_text("Ada");
};

// Keyed parts, an unkeyed box inside a keyed one, a spinning badge and two
// fields, one of them secure.
el::El form_view(el::StateRef state) {
  // The heights stack to head 0..20, name 20..44 and password 44..68. The head's only child has no
  // key, which the trace-all test and the tree test rely on, and the badge is the one part with a
  // loop, so it is the one expected to have a numeric loop phase.
  Form& f = state.as<Form>();
  return el::El::column()
      .key("form")
      .size(200, 120)
      .child(el::El().key("head").interaction_flag(true).size(200, 20).background({1, 0, 0, 1}).child(el::El().size(10, 10).background({0, 1, 0, 1})))
      .child(el::El::text_input(f.name, el::TextStyle{}).key("name").size(200, 24))
      .child(el::El::text_input(f.password, el::TextStyle{}).key("password").label("Password").size(200, 24))
      .child(el::El().key("badge").size(16, 16).background({0, 0, 1, 1}).loop({.period = 2.0}));
}

// The window takes the function keys the elements leave.
bool take_key(el::StateRef, const el::KeyEvent& event, el::Tx&) {
  // Other keys return false and so count as not taken by this hook.
  return std::holds_alternative<el::FunctionKey>(event.key);
}

// A fresh Form is built for each run, so edits made in one run cannot leak into the next.
app::AppSpec form_spec() {
  return {.title = "Form",
          .view = form_view,
          .initial_state = [] { return runtime::app_state(Form{}); },
          .geometry = {.width = 200, .height = 120},
          .on_runtime = [](runtime::Runtime& rt) { rt.key_hook = take_key; }};
}

// The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
// string, which parse then reports as a failure.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Text that does not parse fails the running test with that text in the message, yet a default
// value is returned, so that the helper can be used inside expressions and loops without a check
// at each call.
json::Value parse(std::string_view text) {
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// Index 0 of the result is the header, so lines[i] is the i-th drawn frame, counted from 1. The
// tests below index by this rule.
std::vector<json::Value> read_lines(const std::filesystem::path& path) {
  std::vector<json::Value> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(parse(line));
  return out;
}

using ::kelp::tooling::testing::member;

// Gives an empty list for a value that is not an object.
std::vector<std::string> keys_of(const json::Value& v) {
  std::vector<std::string> out;
  if (const json::Value::Object* o = v.as_object())
    for (const auto& [key, value] : *o) out.push_back(key);
  return out;
}

// The declared names of a trace line's "m".
std::vector<std::string> declared(const json::Value& line) {
  // Stays empty when the line has no "m", which means that nothing was declared on it.
  std::vector<std::string> out;
  if (const json::Value* m = member(line, "m"))
    for (const json::Value& d : *m->as_array()) out.push_back(*member(d, "nm")->as_string());
  return out;
}

// Captures the run's stderr and throws it away to keep the test output readable. The death tests
// call headless::run directly instead, because they match what it prints.
void run_quietly(const ToolingArgs& options) {
  ::testing::internal::CaptureStderr();
  headless::run(form_spec(), options, false);
  ::testing::internal::GetCapturedStderr();
}

// Runs three frames of a still form. The first frame line must carry the whole picture, and the
// later ones must leave out every member that describes a change, which is what lets a reader
// rebuild a frame by replaying the lines.
TEST(TraceRun, TheFirstLineDeclaresAndPlacesEveryKeyedElementAndAnUnchangedLineOnlyTimesTheFrame) {
  const base::testing::TempDir dir("kelp-trace-lines");
  ToolingArgs options;
  options.trace = (dir.path() / "nested" / "folders" / "run.jsonl").string();  // folders made on the way
  options.frames = 3;
  run_quietly(options);
  const std::vector<json::Value> lines = read_lines(*options.trace);
  ASSERT_EQ(lines.size(), 4u);  // the header, then one line per frame
  EXPECT_EQ(*member(lines[0], "clock")->as_string(), "virtual");
  // A virtual clock goes with a header that has no timestamp.
  EXPECT_EQ(member(lines[0], "timestamp"), nullptr);
  EXPECT_EQ(*member(lines[0], "width")->as_f64(), 200.0);
  // The root "kelp-frame" is not part of form_view but is declared as well, which makes six names
  // for five keyed parts. The head's unkeyed child must be missing here.
  EXPECT_THAT(declared(lines[1]),
              ::testing::UnorderedElementsAre("kelp-frame", "kelp-frame/form", "kelp-frame/form/head",
                                              "kelp-frame/form/name", "kelp-frame/form/password", "kelp-frame/form/badge"));
  // Each declared element also gets its state on the same line, one "e" entry per name, so no
  // element is known by name but not by place.
  EXPECT_EQ(member(lines[1], "e")->as_array()->size(), declared(lines[1]).size());
  // Nothing moves after the first frame.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(member(lines[i], "m"), nullptr);
    EXPECT_EQ(member(lines[i], "sc"), nullptr);
    EXPECT_EQ(member(lines[i], "g"), nullptr);
    EXPECT_EQ(member(lines[i], "e"), nullptr);
    // The second frame line is expected at 1000 / 60 = 16.667 ms and the third at 33.333 ms. The
    // tolerance of 0.0005 is just wide enough for a time rounded to three decimals.
    EXPECT_NEAR(*member(lines[i], "t")->as_f64(), 1000.0 * static_cast<double>(i - 1) / 60.0, 0.0005);
    // The scene rests where the layout put every node.
    EXPECT_EQ(*member(*member(lines[i], "quality"), "position_error_px")->as_f64(), 0.0);
  }
}

// Runs the same form twice, with and without trace_all, into two files of one folder, so that the
// option is the only difference in what is traced.
TEST(TraceRun, UnkeyedElementsAreTracedOnlyWithTraceAll) {
  const base::testing::TempDir dir("kelp-trace-all");
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all);
    ToolingArgs options;
    options.trace = (dir.path() / (all ? "all.jsonl" : "keyed.jsonl")).string();
    options.trace_all = all;
    options.frames = 1;
    run_quietly(options);
    const std::vector<json::Value> lines = read_lines(*options.trace);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> names = declared(lines[1]);
    // Nothing keyed sits below the head, so a name that continues past "head/" can only be the
    // unkeyed box. The prefix is used because the test does not fix how the last part of such a
    // name is formed.
    const bool unkeyed = std::ranges::any_of(names, [](const std::string& n) { return n.starts_with("kelp-frame/form/head/"); });
    EXPECT_EQ(unkeyed, all);
    // Every "pv" names an element declared before it.
    std::vector<double> ids;
    for (const json::Value& d : *member(lines[1], "m")->as_array()) {
      // The id is added to the list only after this check, so an element that names itself or a
      // later one in "pv" fails. An element without "pv" is allowed; at least the first one
      // declared must be so, as the list is still empty then.
      if (const json::Value* pv = member(d, "pv")) {
        EXPECT_THAT(ids, ::testing::Contains(*pv->as_f64()));
      }
      ids.push_back(*member(d, "id")->as_f64());
    }
  }
}

// Plays two scripted keys and gathers the "ev" texts of all lines, of which at least one must be a
// key event.
TEST(TraceRun, AScriptedKeyReachesTheLineOfItsFrameAsAnInteraction) {
  const base::testing::TempDir dir("kelp-trace-events");
  const std::filesystem::path script = dir.path() / "script.json";
  std::ofstream(script) << R"([{"t":0.02,"type":"key","name":"Tab"},{"t":0.05,"type":"key","name":"F2"}])";
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  options.script = script.string();
  // Six frames at 60 per second run from 0 to 83 ms, so both keys, due at 20 and 50 ms, fall
  // within the run.
  options.frames = 6;
  run_quietly(options);
  std::vector<std::string> events;
  for (const json::Value& line : read_lines(*options.trace))
    if (const json::Value* ev = member(line, "ev"))
      for (const json::Value& text : *ev->as_array()) events.push_back(*text.as_string());
  EXPECT_THAT(events, ::testing::Contains(::testing::StartsWith("key ")));
}

// Scrolls a list down and back up, then looks at the written offsets. Zero is the delicate value:
// a writer that left it out as a default would keep the replaying reader at the last offset above
// the top.
TEST(TraceRun, AScrollBackToTheTopIsWrittenOnceAsZeroAndThenNotAgain) {
  const base::testing::TempDir dir("kelp-trace-scroll");
  std::ofstream(dir.path() / "script.json")
      << R"([{"t":0.1,"type":"scroll","x":20,"y":15,"dy":-30},{"t":1.0,"type":"scroll","x":20,"y":15,"dy":30}])";
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  options.script = (dir.path() / "script.json").string();
  // 150 frames are 2.5 s, which leaves 1.5 s after the second scroll for the offset to come back
  // to rest.
  options.frames = 150;
  ::testing::internal::CaptureStderr();
  // Two parts of 30 points in a window 30 high leave 30 points to scroll, just what each scripted
  // step asks for. The view ignores its state; Form only fills the slot.
  headless::run({.title = "Scroller",
                 .view =
                     [](el::StateRef) {
                       return el::El::column()
                           .key("list")
                           .size(40, 30)
                           .overflow(el::Overflow::Hidden, el::Overflow::Scroll)
                           .scroll(el::ScrollKind::Plain)
                           .child(el::El().key("top").size(40, 30).background({0, 1, 0, 1}))
                           .child(el::El().key("bottom").size(40, 30).background({1, 0, 0, 1}));
                     },
                 .initial_state = [] { return runtime::app_state(Form{}); },
                 .geometry = {.width = 40, .height = 30}},
                options, false);
  ::testing::internal::GetCapturedStderr();
  // The scroll entries in line order: [id, x, y].
  std::vector<std::pair<double, double>> offsets;
  // The id is dropped from each entry because the list is the only element that scrolls.
  for (const json::Value& line : read_lines(*options.trace))
    if (const json::Value* sc = member(line, "sc"))
      for (const json::Value& entry : *sc->as_array())
        offsets.emplace_back(*(*entry.as_array())[1].as_f64(), *(*entry.as_array())[2].as_f64());
  ASSERT_GE(offsets.size(), 2u);
  // The first entry written is already below the top, so the resting offset at the start was not
  // written.
  EXPECT_GT(offsets.front().second, 0.0);
  EXPECT_EQ(offsets.back(), (std::pair<double, double>{0.0, 0.0}));
  // A single zero in the whole trace means that neither the frames before the scroll nor those
  // after the return repeat it.
  EXPECT_EQ(std::ranges::count(offsets, std::pair<double, double>{0.0, 0.0}), 1);
}

// A stage with a box drawn at half its size until a function key takes it away.
struct Stage {
  // The test that brings the box in starts from false instead.
  bool box = true;
};

// The box has a scale of 0.5 from the first frame and never changes it, so its scale channel needs
// one value for the whole run. Without the box the stage itself stays, and only one element
// vanishes.
el::El stage_view(el::StateRef state) {
  el::El stage = el::El::column().key("stage").size(100, 60);
  if (state.as<Stage>().box) stage = std::move(stage).child(el::El().key("box").size(20, 20).scale(0.5f).background({0, 0, 1, 1}));
  return stage;
}

bool drop_box(el::StateRef state, const el::KeyEvent& event, el::Tx& tx) {
  // Keys of other kinds are declined before the state is touched, so only a function key can
  // remove the box.
  if (!std::holds_alternative<el::FunctionKey>(event.key)) return false;
  state.as<Stage>().box = false;
  tx.request_commit();
  return true;
}

// Follows one element's channels through their life: declared and valued on the first frame line,
// silent while the box fades, retired on the line that reports it gone. The ids read from the
// first line are what tie these steps together.
TEST(TraceRun, EachElementsScaleAndBlurAreChannelsDeclaredOnceWithTheirOwnerAndRetiredWhenItVanishes) {
  const base::testing::TempDir dir("kelp-trace-channels");
  const std::filesystem::path script = dir.path() / "script.json";
  std::ofstream(script) << R"([{"t":0.05,"type":"key","name":"F2"}])";
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  options.script = script.string();
  // The key comes at 50 ms and the last frame is at 59 / 60 s, about 983 ms, so over 900 ms are
  // left for the fade.
  options.frames = 60;  // time for the box to fade out
  ::testing::internal::CaptureStderr();
  headless::run({.title = "Stage",
                 .view = stage_view,
                 .initial_state = [] { return runtime::app_state(Stage{}); },
                 .geometry = {.width = 100, .height = 60},
                 .on_runtime = [](runtime::Runtime& rt) { rt.key_hook = drop_box; }},
                options, false);
  ::testing::internal::GetCapturedStderr();
  const std::vector<json::Value> lines = read_lines(*options.trace);
  ASSERT_EQ(lines.size(), 61u);
  // The box's element id, from its declaration on the first frame line.
  std::optional<double> box;
  std::string box_name;
  for (const json::Value& d : *member(lines[1], "m")->as_array()) {
    // The name is matched by its last part, and the full name is kept because channel names are
    // built on it.
    if (!member(d, "nm")->as_string()->ends_with("/box")) continue;
    box = *member(d, "id")->as_f64();
    box_name = *member(d, "nm")->as_string();
  }
  // Stops here if the box was not declared, since everything below reads its id.
  ASSERT_TRUE(box);
  // Its two channels: declared with the box as owner and their units, valued on the same line.
  std::map<std::string, double> ids;
  for (const json::Value& c : *member(lines[1], "cm")->as_array()) {
    const std::string& name = *member(c, "name")->as_string();
    // The kind is checked for the channels of other elements too, whereas owner and unit are
    // checked only for the box's own.
    EXPECT_EQ(*member(c, "kind")->as_string(), "position") << name;
    if (!name.starts_with(box_name + ".")) continue;
    // Keeps what follows the element name and its dot: "kelp-frame/stage/box.scale" is stored as
    // "scale", and its unit must be "ratio". The other channel, "blur", is measured in "pt".
    ids[name.substr(box_name.size() + 1)] = *member(c, "id")->as_f64();
    EXPECT_EQ(*member(c, "owner")->as_f64(), *box) << name;
    EXPECT_EQ(*member(c, "unit")->as_string(), name.ends_with(".scale") ? "ratio" : "pt") << name;
  }
  // Exactly two, so a third channel on the box would fail as well as a missing one.
  ASSERT_EQ(ids.size(), 2u);
  // Each "c" entry starts with a channel id and its value; the map lets the two be looked up by
  // the ids found above.
  std::map<double, double> values;
  for (const json::Value& c : *member(lines[1], "c")->as_array())
    values[*(*c.as_array())[0].as_f64()] = *(*c.as_array())[1].as_f64();
  EXPECT_EQ(values.at(ids.at("scale")), 0.5);
  EXPECT_EQ(values.at(ids.at("blur")), 0.0);
  // Its scale and blur do not change while it fades out, so no line writes them again;
  // the line on which it has gone retires both channels, once.
  std::vector<double> gone;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(member(lines[i], "cm"), nullptr);
    EXPECT_EQ(member(lines[i], "c"), nullptr);
    // A line that retires channels must also list the box in "g", and nothing but the box, so a
    // reader drops the element and its channels together.
    if (const json::Value* cg = member(lines[i], "cg")) {
      std::vector<double> vanished;
      for (const json::Value& id : *member(lines[i], "g")->as_array()) vanished.push_back(*id.as_f64());
      EXPECT_THAT(vanished, ::testing::ElementsAre(*box));
      for (const json::Value& id : *cg->as_array()) gone.push_back(*id.as_f64());
    }
  }
  // The ids were collected over all lines, so this fails if a channel is retired twice as well as
  // if it is never retired.
  EXPECT_THAT(gone, ::testing::UnorderedElementsAre(ids.at("scale"), ids.at("blur")));
}

// The same stage where a function key brings in a box that fades in.
el::El fading_in_view(el::StateRef state) {
  el::El stage = el::El::column().key("stage").size(100, 60);
  // The box enters from full transparency over 0.2 s. That duration is the source of the 200 ms
  // lower bound the test below puts on the traced motion.
  kelp_motion::PresenceSpec fade{.enter_duration = 0.2f};
  fade.enter.opacity = 0;
  if (state.as<Stage>().box)
    stage = std::move(stage).child(el::El().key("box").size(20, 20).background({0, 0, 1, 1}).presence(fade));
  return stage;
}

// Counterpart of drop_box: sets the flag instead of clearing it. Pressing the key again would
// leave the box in place.
bool bring_box(el::StateRef state, const el::KeyEvent& event, el::Tx& tx) {
  if (!std::holds_alternative<el::FunctionKey>(event.key)) return false;
  state.as<Stage>().box = true;
  tx.request_commit();
  return true;
}

// Finds the box's id first, then makes a second pass over all lines for the start of its entry and
// the settling that follows. The box does not exist at the start, so its declaration comes on a
// later line than the first.
TEST(TraceRun, TheLineOfAnEntrysFirstFrameCarriesItsStartOnTheElementWhereItStandsAndALaterLineItsSettling) {
  const base::testing::TempDir dir("kelp-trace-scene");
  const std::filesystem::path script = dir.path() / "script.json";
  std::ofstream(script) << R"([{"t":0.05,"type":"key","name":"F2"}])";
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  options.script = script.string();
  // 120 frames cover about 2 s, of which the entry has all but the first 50 ms.
  options.frames = 120;  // time for the entry's spring to come to rest
  ::testing::internal::CaptureStderr();
  headless::run({.title = "Stage",
                 .view = fading_in_view,
                 .initial_state = [] { return runtime::app_state(Stage{.box = false}); },
                 .geometry = {.width = 100, .height = 60},
                 .on_runtime = [](runtime::Runtime& rt) { rt.key_hook = bring_box; }},
                options, false);
  ::testing::internal::GetCapturedStderr();
  const std::vector<json::Value> lines = read_lines(*options.trace);
  ASSERT_EQ(lines.size(), 121u);
  // The box's id and where it stands, from the line that declares it.
  std::optional<double> box;
  std::vector<double> box_state;
  // The search stops after the line that declares the box, so the id is taken from its first
  // appearance.
  for (std::size_t i = 1; i < lines.size() && !box; ++i)
    if (const json::Value* m = member(lines[i], "m"))
      for (const json::Value& d : *m->as_array())
        if (member(d, "nm")->as_string()->ends_with("/box")) box = *member(d, "id")->as_f64();
  ASSERT_TRUE(box);
  // Before the key nothing starts; the key's frame starts the box's entry, a presence
  // motion with its duration, where the box stands; a later line says the entry settled
  // (the presence property is number 10) and the frame stops animating.
  std::optional<std::size_t> started_on, settled_on;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    // Read before "ai" on purpose: the start may stand on the same line as the box's first state,
    // and the comparison below needs that state. Once filled, box_state is left alone, so it keeps
    // the first state and not a later one.
    if (const json::Value* e = member(lines[i], "e"); e && box_state.empty())
      for (const json::Value& entry : *e->as_array())
        if (*(*entry.as_array())[0].as_f64() == *box)
          for (const json::Value& v : *entry.as_array()) box_state.push_back(*v.as_f64());
    if (const json::Value* ai = member(lines[i], "ai"))
      for (const json::Value& a : *ai->as_array()) {
        const json::Value::Array& m = *a.as_array();
        // Checked for every motion on the line, not only the box's, because the positions read
        // below depend on the length.
        ASSERT_EQ(m.size(), 7u);
        if (*m[0].as_f64() != *box) continue;
        // A second start of the box's entry on any line fails here, since started_on is already
        // set by then.
        EXPECT_FALSE(started_on) << "one start";
        started_on = i;
        ASSERT_GE(box_state.size(), 5u);
        // Values 1 to 4 of the motion must equal the same positions of the box's "e" entry;
        // position 0 is the id in both.
        for (std::size_t k = 1; k < 5; ++k) EXPECT_EQ(*m[k].as_f64(), box_state[k]) << k;
        EXPECT_EQ(*m[5].as_f64(), 20.0);
        // The duration is in milliseconds, and 0.2 s gives 200. It is a lower bound because a
        // spring may take longer than its nominal time to rest.
        EXPECT_GE(*m[6].as_f64(), 200.0);
      }
    // value_or keeps the first line with a matching event, so a later one does not move
    // settled_on.
    if (const json::Value* ev = member(lines[i], "ev"))
      for (const json::Value& text : *ev->as_array())
        if (text.as_string()->starts_with("settled ") && text.as_string()->ends_with(":10"))
          settled_on = settled_on.value_or(i);
  }
  ASSERT_TRUE(started_on);
  // The script presses the key at 0.05 s, so a start on a line before 50 ms would belong to
  // something else.
  EXPECT_GE(*member(lines[*started_on], "t")->as_f64(), 50.0);
  ASSERT_TRUE(settled_on);
  // Strictly later: an entry that starts and settles on one line would mean that the fade was
  // never seen in motion.
  EXPECT_GT(*settled_on, *started_on);
  EXPECT_FALSE(*member(*member(lines.back(), "quality"), "animating")->as_bool());
}

// Opens a field's menu by script and reads it back from the tree. The click names its target by
// key, so the run has to work out the point itself, and the anchor shows which point it chose.
TEST(TreeRun, TheTreeShowsThePopUpMenuThatAFieldsSecondaryClickOpened) {
  const base::testing::TempDir dir("kelp-tree-menu");
  std::ofstream(dir.path() / "script.json") << R"([{"t":0.05,"type":"secondary-click","key":"name"}])";
  ToolingArgs options;
  options.tree = (dir.path() / "tree.json").string();
  options.script = (dir.path() / "script.json").string();
  // Ten frames end at 150 ms, well after the click at 50 ms.
  options.frames = 10;
  // A bound field of the application's state, 200 wide and 24 high under a 20 high head.
  const app::AppSpec spec{.title = "Field",
                          .view =
                              [](el::StateRef state) {
                                return el::El::column().key("form").size(200, 120).child(el::El().size(200, 20)).child(
                                    el::El::text_input(state.as<Form>().name, el::TextStyle{})
                                        .key("name")
                                        .size(200, 24)
                                        .bind_edit([](Form& f) -> el::EditState& { return f.name; }));
                              },
                          .initial_state = [] { return runtime::app_state(Form{}); },
                          .geometry = {.width = 200, .height = 120}};
  ::testing::internal::CaptureStderr();
  headless::run(spec, options, false);
  ::testing::internal::GetCapturedStderr();
  const json::Value tree = parse(read_text(*options.tree));
  const json::Value* menu = member(tree, "popupMenu");
  // Prints the whole tree on failure, as a missing member alone would not tell what the run wrote
  // instead.
  ASSERT_NE(menu, nullptr) << read_text(*options.tree);
  EXPECT_EQ(*member(*menu, "open")->as_bool(), true);
  EXPECT_EQ(*member(*menu, "queued")->as_f64(), 0.0);
  // Anchored where the click landed: the middle of the name field (0..200, 20..44).
  const json::Value* anchor = member(*menu, "anchor");
  ASSERT_NE(anchor, nullptr);
  // The field's centre is (0 + 200) / 2 = 100 across and (20 + 44) / 2 = 32 down, both exact as
  // floating-point numbers, so plain equality holds.
  EXPECT_EQ(*member(*anchor, "x")->as_f64(), 100.0);
  EXPECT_EQ(*member(*anchor, "y")->as_f64(), 32.0);
  std::vector<std::string> ids;
  for (const json::Value& item : *member(*menu, "items")->as_array()) ids.push_back(*member(item, "id")->as_string());
  // Compared as a list, so the order of the items matters as well as their ids.
  EXPECT_EQ(ids, (std::vector<std::string>{"cut", "copy", "paste", "select-all"}));
}

// Checks the tree of an undisturbed run: its top-level members, one record per element, and what
// must be left out of a record. No script is given, so there is no menu and no warning to report.
TEST(TreeRun, TheTreeCarriesEveryElementWithItsLoopPhaseAndWarningsAndNoSecureText) {
  const base::testing::TempDir dir("kelp-tree");
  ToolingArgs options;
  options.tree = (dir.path() / "tree.json").string();
  run_quietly(options);
  const json::Value tree = parse(read_text(*options.tree));
  // Asks for these members at least; others may be present, such as the title checked below.
  EXPECT_THAT(keys_of(tree), ::testing::IsSupersetOf({"accessibility", "anim_t", "animating", "dark_system", "elements",
                                                      "reduced_motion", "scale", "t", "time_scale", "viewport",
                                                      "warnings"}));
  // The member is absent altogether when no menu is open, not written as null.
  EXPECT_THAT(keys_of(tree), ::testing::Not(::testing::Contains("popupMenu")));
  EXPECT_EQ(member(tree, "warnings")->as_array()->size(), 0u);
  EXPECT_EQ(*member(tree, "title")->as_string(), "Form");
  // The pointers lead into tree, which therefore has to stay alive and unmodified while the map is
  // used.
  std::map<std::string, const json::Value*> by_path;
  for (const json::Value& e : *member(tree, "elements")->as_array()) {
    // The member must exist on each element, even without a loop. The badge then has a number and
    // the head a null, so a reader can tell a still element from a missing value.
    ASSERT_NE(member(e, "loopPhase"), nullptr) << *member(e, "path")->as_string();
    by_path[*member(e, "path")->as_string()] = &e;
  }
  ASSERT_TRUE(by_path.contains("kelp-frame/form/badge"));
  EXPECT_TRUE(member(*by_path["kelp-frame/form/badge"], "loopPhase")->is_number());
  EXPECT_TRUE(member(*by_path["kelp-frame/form/head"], "loopPhase")->is_null());
  ASSERT_TRUE(by_path.contains("kelp-frame/form/name"));
  EXPECT_EQ(*member(*by_path["kelp-frame/form/name"], "text")->as_string(), "Ada");
  ASSERT_TRUE(by_path.contains("kelp-frame/form/password"));
  const json::Value& password = *by_path["kelp-frame/form/password"];
  // The record says that the field is secure but has neither its text nor its selection.
  EXPECT_EQ(*member(password, "secure")->as_bool(), true);
  EXPECT_EQ(member(password, "text"), nullptr);
  EXPECT_EQ(member(password, "selected"), nullptr);
  // The raw file is searched rather than the field's record, so the text is also caught if it
  // appears in some other part of the tree.
  const std::string whole = read_text(*options.tree);
  EXPECT_THAT(whole, ::testing::Not(::testing::HasSubstr("hunter2")));
  // An element without key, label or text has none of those members.
  const auto unkeyed = std::ranges::find_if(by_path, [](const auto& e) { return e.first.starts_with("kelp-frame/form/head/"); });
  ASSERT_NE(unkeyed, by_path.end());
  for (const char* absent : {"key", "label", "text", "target", "hover", "press"})
    EXPECT_EQ(member(*unkeyed->second, absent), nullptr) << absent;
}

// A text with two links and a mark, and a secure text with a link and a mark.
el::El linked_view(el::StateRef) {
  // Ranges count characters from 0 and exclude the end: in the first text 9 to 13 is "docs", 17 to
  // 23 is "ask us" and 0 to 4 is "read". In the second, 4 to 8 covers exactly the digits, so a
  // record for that link or mark would give them away if it carried its text.
  el::El note = el::El::text("read the docs or ask us").key("note").size(300, 20);
  note.text_mut().links.push_back(
      {.target = "https://docs.example/", .details = el::LinkDetails{.title = "Docs"}, .range = {9, 13}});
  // Has no details, so there is no title to serve as its label; the test expects the covered text
  // instead.
  note.text_mut().links.push_back({.target = "mailto:us@example.org", .range = {17, 23}});
  note.text_mut().marks.push_back({.name = "term", .fill = {1, 1, 0, 1}, .start = 0, .end = 4});
  el::El hidden = el::El::text("pin 4711 here").key("pin").size(300, 20);
  hidden.text_mut().secure = true;
  hidden.text_mut().links.push_back({.target = "https://pin.example/", .range = {4, 8}});
  hidden.text_mut().marks.push_back({.name = "digits", .start = 4, .end = 8});
  return el::El::column().key("page").size(320, 60).child(std::move(note)).child(std::move(hidden));
}

// Compares the records of links and marks with a table, then checks that each lies within its text
// and that the secure text stays out of the file.
TEST(TreeRun, LinksAndMarksOfATextAreElementsOfTheirOwnAndASecureTextGivesNoneOfItsText) {
  const base::testing::TempDir dir("kelp-tree-links");
  ToolingArgs options;
  options.tree = (dir.path() / "tree.json").string();
  ::testing::internal::CaptureStderr();
  headless::run({.title = "Links",
                 .view = linked_view,
                 .initial_state = [] { return runtime::app_state(Form{}); },
                 .geometry = {.width = 320, .height = 60}},
                options, false);
  ::testing::internal::GetCapturedStderr();
  const std::string whole = read_text(*options.tree);
  const json::Value tree = parse(whole);
  std::map<std::string, const json::Value*> by_path;
  for (const json::Value& e : *member(tree, "elements")->as_array()) by_path[*member(e, "path")->as_string()] = &e;
  // A link's key is its target and a mark's key is its name. The first link takes its label from
  // the title, "Docs", which differs from its text "docs" only in case, so mixing up the two would
  // be noticed.
  const struct {
    const char* path;
    const char* role;
    std::optional<const char*> key, label, text;
  } cases[] = {
      {"kelp-frame/page/note#link-0", "link", "https://docs.example/", "Docs", "docs"},
      {"kelp-frame/page/note#link-1", "link", "mailto:us@example.org", "ask us", "ask us"},
      {"kelp-frame/page/note#mark-0", "mark", "term", "read", "read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Stops the test if the path is missing, because operator[] would add a null pointer that the
    // next line dereferences.
    ASSERT_TRUE(by_path.contains(c.path));
    const json::Value& e = *by_path[c.path];
    EXPECT_EQ(*member(e, "role")->as_string(), c.role);
    // Keeps an absent member apart from an empty one: the first gives nullopt, the second an empty
    // string.
    const auto text_member = [&](const char* key) -> std::optional<std::string> {
      const json::Value* m = member(e, key);
      return m ? std::optional(*m->as_string()) : std::nullopt;
    };
    // The expected value is turned into a std::string so that characters are compared and not
    // addresses.
    EXPECT_EQ(text_member("key"), c.key ? std::optional<std::string>(*c.key) : std::nullopt);
    EXPECT_EQ(text_member("label"), c.label ? std::optional<std::string>(*c.label) : std::nullopt);
    EXPECT_EQ(text_member("text"), c.text ? std::optional<std::string>(*c.text) : std::nullopt);
    // Each sits inside its text's own rectangle.
    const json::Value::Array& r = *member(e, "rect")->as_array();
    // Cuts the path at '#', so "kelp-frame/page/note#link-0" leads to the record of
    // "kelp-frame/page/note".
    const std::string text_path = std::string(c.path).substr(0, std::string(c.path).find('#'));
    const json::Value::Array& t = *member(*by_path[text_path], "rect")->as_array();
    EXPECT_GE(*r[0].as_f64(), *t[0].as_f64());
    // Left edge plus width gives the right edge; the 0.01 absorbs rounding in the sums. Only the
    // horizontal extent is compared.
    EXPECT_LE(*r[0].as_f64() + *r[2].as_f64(), *t[0].as_f64() + *t[2].as_f64() + 0.01);
    EXPECT_GT(*r[2].as_f64(), 0.0);
  }
  // Focus belongs to the links: the text's own record is never focusable.
  EXPECT_FALSE(*member(*by_path["kelp-frame/page/note"], "focusable")->as_bool());
  // A secure text is listed without its text, and so are any of its links and marks.
  ASSERT_TRUE(by_path.contains("kelp-frame/page/pin"));
  EXPECT_EQ(member(*by_path["kelp-frame/page/pin"], "text"), nullptr);
  // Searches the whole file, so the digits may not turn up as the text or label of a link or mark
  // either.
  EXPECT_THAT(whole, ::testing::Not(::testing::HasSubstr("4711")));
}

// A file whose writes fail ends the run with exit status 2 and the reason,
// rather than leaving a trace or tree that passes for whole.
TEST(TraceRunDeathTest, AWriteThatFailsEndsTheRunWithItsReason) {
  // In this style the child process runs the test binary afresh instead of continuing from a fork,
  // which matters where threads may already be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each case sets one output only, so a failure is known to come from that file. The lambdas
  // capture nothing and can therefore be plain function pointers.
  const struct {
    const char* name;
    void (*ask)(ToolingArgs&);
  } cases[] = {
      {"trace", [](ToolingArgs& o) { o.trace = "/dev/full"; }},
      {"tree", [](ToolingArgs& o) { o.tree = "/dev/full"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolingArgs options;
    options.frames = 2;
    c.ask(options);
    // The run exits in the child process, so the loop goes on to the next case. The expected text
    // is matched as a pattern against the child's stderr, with the path ahead of the system's
    // error.
    EXPECT_EXIT(headless::run(form_spec(), options, false), ::testing::ExitedWithCode(2),
                "/dev/full: No space left on device");
  }
}

// Here the path itself is the obstacle, unlike the case above where the file opens and the writes
// fail.
TEST(TraceRunDeathTest, ATraceThatCannotBeCreatedEndsTheRunBeforeAFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const base::testing::TempDir dir("kelp-trace-blocked");
  // An ordinary file takes the place of a folder, so the missing folders cannot be made as they
  // are in the first test.
  std::ofstream(dir.path() / "file") << "in the way";
  ToolingArgs options;
  options.trace = (dir.path() / "file" / "run.jsonl").string();
  // Only the end of the path is matched, since the temporary folder's own name differs between
  // runs.
  EXPECT_EXIT(headless::run(form_spec(), options, false), ::testing::ExitedWithCode(2),
              ::testing::HasSubstr("/file/run.jsonl: Not a directory"));
}

}  // namespace
}  // namespace kelp::tooling::trace
