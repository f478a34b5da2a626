// What a headless trace and tree take from the runtime beyond the elements'
// places: texts in flight as elements of their own, the motion tracks each
// frame sampled, the lanes a retarget caught in flight, the images a playing
// video leaves where elements vanished, and the commit's warnings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/headless.h"
#include "kelp/video/player.h"
#include "kelp/video/testing/media_files.h"
#include "kelp/tooling/testing/json_member.h"

namespace kelp::tooling::trace::frame_data {
namespace {

// Text that is not JSON fails the test but does not stop it: a default value stands in, so the
// caller can go on to its own checks.
json::Value parse(std::string_view text) {
  json::Reader reader(text);
  auto value = json::Value::from_json(reader);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

// Gives one value for each line, so an index into the result is also the line's number counted
// from 0. A file that cannot be opened gives an empty vector.
std::vector<json::Value> read_lines(const std::string& path) {
  std::vector<json::Value> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(parse(line));
  return out;
}

json::Value read_document(const std::string& path) {
  std::ifstream in(path);
  return parse(std::string{std::istreambuf_iterator<char>(in), {}});
}

using ::kelp::tooling::testing::member;

// Lets a range-for run over a member that is missing or not an array. The result refers either
// into the given value, which must then outlive it, or to the static empty array.
const json::Value::Array& array_or_empty(const json::Value* v) {
  static const json::Value::Array empty;
  return v && v->as_array() ? *v->as_array() : empty;
}

// The value must hold a number, as the result is dereferenced without a test; a check with
// is_number comes first wherever an entry may also be a string.
double number(const json::Value& v) { return *v.as_f64(); }

// Trace id by declared name, and the first line that declares each name.
struct Declarations {
  // All three maps share the declared name as key, so a name found in one of them is in the others
  // too.
  std::map<std::string, double> id;
  std::map<std::string, std::size_t> line;
  std::map<std::string, std::string> role;
};

Declarations declarations(const std::vector<json::Value>& lines) {
  Declarations out;
  for (std::size_t i = 1; i < lines.size(); ++i)
    for (const json::Value& d : array_or_empty(member(lines[i], "m"))) {
      const std::string nm = *member(d, "nm")->as_string();
      out.id.emplace(nm, number(*member(d, "id")));
      out.line.emplace(nm, i);
      out.role.emplace(nm, *member(d, "role")->as_string());
    }
  return out;
}

// The line must have a "quality" object, while a missing "why" list reads as no reasons.
std::vector<std::string> why(const json::Value& line) {
  std::vector<std::string> out;
  for (const json::Value& w : array_or_empty(member(*member(line, "quality"), "why"))) out.push_back(*w.as_string());
  return out;
}

void run_quietly(const app::AppSpec& spec, const ToolingArgs& options) {
  ::testing::internal::CaptureStderr();
  // The run writes its files while stderr is captured, and the captured text is dropped.
  // GoogleTest allows one stderr capture at a time, so calls must not nest.
  headless::run(spec, options, false);
  ::testing::internal::GetCapturedStderr();
}

// A text that flies from "from" to "to" when the run is 0.1 s old, while a
// springy box below it is pushed down by 100 points; at 0.2 s, still on its
// way, the box is sent back up to 40 points.
struct Moves {
  // Goes from 0 to 1 when the flight starts and to 2 when the box is sent back; it never returns
  // to 0.
  int stage = 0;
};

el::El moves_view(el::StateRef state) {
  const int stage = state.as<Moves>().stage;
  el::El app = el::El::column().key("app").size(240, 240).child(el::El::text("Hello").key("from").size(200, 20));
  // The gap's height is what moves the box below it: 0, then 100, then 40 points. The gap has no
  // spring, so its size is a plain layout change, and the spring on "mover" turns that change into
  // motion.
  app = std::move(app).child(el::El().key("gap").size(10, stage == 0 ? 0.0f : stage == 1 ? 100.0f : 40.0f));
  app = std::move(app).child(el::El().key("mover").size(40, 20).background({0, 0, 1, 1}).spring(0.6f, 0));
  // The flight's target is in the tree only from stage 1 on, the same commit that the flight is
  // requested for.
  if (stage > 0) app = std::move(app).child(el::El::text("Hello").key("to").size(200, 20));
  return app;
}

// Makes at most one stage change per call and reports whether it made one. At the default 60
// frames per second the changes fall due about 6 and 12 frames into the run.
bool moves_tick(el::StateRef state, runtime::Tx& tx, double clock) {
  Moves& m = state.as<Moves>();
  if (m.stage == 0 && clock >= 0.1) {
    m.stage = 1;
    // Both names must match the keys that moves_view gives its two texts.
    tx.text_flights.push_back({.source = "from", .target = "to"});
  } else if (m.stage == 1 && clock >= 0.2) {
    m.stage = 2;
  } else {
    return false;
  }
  // The view reads the stage when it is built, so both changes ask for a commit; calls that change
  // nothing have returned already.
  tx.request_commit();
  return true;
}

app::AppSpec moves_spec() {
  return {.title = "Moves",
          .view = moves_view,
          .initial_state = [] { return runtime::app_state(Moves{}); },
          .geometry = {.width = 240, .height = 240},
          .on_runtime = [](runtime::Runtime& rt) { rt.tick = moves_tick; }};
}

TEST(TraceFrameData, ATextInFlightIsTracedAsAnElementWhileTheFrameSaysWhyItAnimates) {
  const base::testing::TempDir dir("kelp-trace-flight");
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  // At the default 60 frames per second this is two seconds, enough for the flight that starts at
  // 0.1 s to land and the box to settle.
  options.frames = 120;
  run_quietly(moves_spec(), options);
  const std::vector<json::Value> lines = read_lines(*options.trace);
  const Declarations d = declarations(lines);
  // Stops the test here when the flight was not declared, since the at() calls below would throw.
  ASSERT_TRUE(d.line.contains("flight-source/from"));
  EXPECT_EQ(d.role.at("flight-source/from"), "text");
  const json::Value& first = lines[d.line.at("flight-source/from")];
  // "t" is in milliseconds and the tick starts the flight at 0.1 s, so no earlier line may declare
  // it.
  EXPECT_GE(number(*member(first, "t")), 100.0);
  EXPECT_THAT(why(first), ::testing::Contains("text-flight"));
  // Its state carries the text-flight reason (bit 7 of the reasons above the 8 flag bits).
  const double id = d.id.at("flight-source/from");
  const json::Value::Array& states = array_or_empty(member(first, "e"));
  // A state entry is an array with the trace id first and the flags at index 7.
  const auto state = std::ranges::find_if(states, [&](const json::Value& e) { return number((*e.as_array())[0]) == id; });
  ASSERT_NE(state, states.end());
  // The mask below is 1 << 15, or 32768: eight places for the flag bits and seven more for the
  // reason.
  const auto flags = static_cast<std::uint64_t>(number((*state->as_array())[7]));
  EXPECT_NE(flags & (1u << (8 + 7)), 0u);
  // The flight lands within two seconds: its element goes, and the last line rests.
  bool gone = false;
  // An id is reported in "g" on the line where its element goes, so the search runs from the
  // declaring line to the end.
  for (std::size_t i = d.line.at("flight-source/from"); i < lines.size(); ++i)
    for (const json::Value& g : array_or_empty(member(lines[i], "g"))) gone = gone || number(g) == id;
  EXPECT_TRUE(gone);
  EXPECT_EQ(why(lines.back()), std::vector<std::string>{});
}

TEST(TraceFrameData, SampledTracksNameTheirElementsAndARetargetInFlightIsCountedOnItsLine) {
  const base::testing::TempDir dir("kelp-trace-tracks");
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  // One second of frames covers both pushes, at 0.1 s and at 0.2 s.
  options.frames = 60;
  run_quietly(moves_spec(), options);
  const std::vector<json::Value> lines = read_lines(*options.trace);
  const Declarations d = declarations(lines);
  ASSERT_TRUE(d.id.contains("kelp-frame/app/mover"));
  const double mover = d.id.at("kelp-frame/app/mover");
  std::vector<std::string> mover_props;
  std::optional<double> first_retarget_t;
  std::uint64_t lanes = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    const json::Value::Array& tk = array_or_empty(member(lines[i], "tk"));
    for (std::size_t k = 0; k < tk.size(); ++k) {
      // An entry holds the element, the property's name, and 1 or 0 for whether the track was
      // running.
      const json::Value::Array& entry = *tk[k].as_array();
      ASSERT_EQ(entry.size(), 3u);
      EXPECT_TRUE(entry[0].is_number() || entry[0].as_string()) << "an id, else a key path or node number";
      EXPECT_THAT(number(entry[2]), ::testing::AnyOf(0.0, 1.0));
      // An entry may carry a string in place of an id, so its kind is tested before it is read as
      // a number.
      if (entry[0].is_number() && number(entry[0]) == mover) mover_props.push_back(*entry[1].as_string());
      if (k > 0) {
        // Compares neighbours only, so it finds a repeat that directly follows its twin.
        EXPECT_NE(tk[k - 1], tk[k]) << "no repeats";
      }
    }
    const json::Value& quality = *member(lines[i], "quality");
    const double n = number(*member(quality, "retarget_lanes"));
    const double error = number(*member(quality, "velocity_error_pt_s"));
    EXPECT_TRUE(std::isfinite(error));
    EXPECT_GE(error, 0.0);
    // Keeps the time of the first line that counts a lane; later lines do not replace it.
    if (n > 0 && !first_retarget_t) first_retarget_t = number(*member(lines[i], "t"));
    if (n == 0) {
      EXPECT_EQ(error, 0.0) << "no retarget, no error";
    }
    lanes += static_cast<std::uint64_t>(n);
  }
  EXPECT_FALSE(mover_props.empty()) << "the box's travel is sampled while it moves";
  // Only the second push, which meets the box on its way, retargets lanes in flight.
  ASSERT_TRUE(first_retarget_t);
  // The second push is due at 200 ms. The upper bound leaves three frames of about 16.7 ms for the
  // retarget to reach a line.
  EXPECT_GE(*first_retarget_t, 200.0);
  EXPECT_LT(*first_retarget_t, 250.0);
  EXPECT_GT(lanes, 0u);
}

// A swatch whose background turns from blue to red when the run is 0.1 s old.
struct Recolour {
  bool red = false;
};

app::AppSpec recolour_spec() {
  return {.title = "Recolour",
          .view =
              [](el::StateRef state) {
                const el::Color fill = state.as<Recolour>().red ? el::Color{1, 0, 0, 1} : el::Color{0, 0, 1, 1};
                return el::El::column().key("app").size(120, 120).child(
                    el::El().key("swatch").size(40, 40).background(fill).spring(0.4f, 0));
              },
          .initial_state = [] { return runtime::app_state(Recolour{}); },
          .geometry = {.width = 120, .height = 120},
          .on_runtime = [](runtime::Runtime& rt) {
            rt.tick = [](el::StateRef state, runtime::Tx& tx, double clock) {
              Recolour& r = state.as<Recolour>();
              if (r.red || clock < 0.1) return false;
              // The flag is set once and the test above then returns false, so the run makes a
              // single colour change and a single commit request.
              r.red = true;
              tx.request_commit();
              return true;
            };
          }};
}

// The tracks a line lists name element paint properties by their own names:
// the swatch's changing background is its "fill-color".
TEST(TraceFrameData, ASampledPaintTrackIsListedUnderItsPropertysName) {
  const base::testing::TempDir dir("kelp-trace-paint-tracks");
  ToolingArgs options;
  options.trace = (dir.path() / "run.jsonl").string();
  // Half a second: the change at 0.1 s leaves 0.4 s in which the running track can be sampled.
  options.frames = 30;
  run_quietly(recolour_spec(), options);
  const std::vector<json::Value> lines = read_lines(*options.trace);
  const Declarations d = declarations(lines);
  ASSERT_TRUE(d.id.contains("kelp-frame/app/swatch"));
  const double swatch = d.id.at("kelp-frame/app/swatch");
  std::set<std::string> props;
  for (const json::Value& line : lines)
    for (const json::Value& t : array_or_empty(member(line, "tk"))) {
      const json::Value::Array& entry = *t.as_array();
      // Only running tracks count. The set folds the repeats from line to line, so the comparison
      // below also fails when any other property of the swatch runs.
      if (entry[0].is_number() && number(entry[0]) == swatch && number(entry[2]) == 1.0)
        props.insert(*entry[1].as_string());
    }
  EXPECT_EQ(props, std::set<std::string>{"fill-color"});
}

TEST(TreeFrameData, ATreeTakenMidFlightListsTheTextInTheAir) {
  const base::testing::TempDir dir("kelp-tree-flight");
  const struct {
    double at;
    // The flight starts at 0.1 s, so 0.05 comes before it, 0.15 during it and 0.95 after it has
    // landed.
    bool in_air;
  } cases[] = {{0.05, false}, {0.15, true}, {0.95, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // Each case is a whole new run from stage 0, and its tree replaces the previous one in the
    // same file.
    ToolingArgs options;
    options.tree = (dir.path() / "tree.json").string();
    options.at = TimeRef{.seconds = c.at};
    run_quietly(moves_spec(), options);
    const json::Value tree = read_document(*options.tree);
    const json::Value::Array& elements = array_or_empty(member(tree, "elements"));
    const auto flight = std::ranges::find_if(
        elements, [](const json::Value& e) { return *member(e, "path")->as_string() == "flight-source/from"; });
    // Checks absence as well as presence: before and after the flight the element must not be
    // listed.
    EXPECT_EQ(flight != elements.end(), c.in_air);
    if (flight != elements.end()) {
      EXPECT_EQ(*member(*flight, "role")->as_string(), "text");
    }
  }
}

// A playing video (or none) above a box that goes when the run is 0.1 s old.
std::shared_ptr<draw::NativeSurface> shown_surface;

el::El video_view(el::StateRef state) {
  el::El video = el::El::column().key("video").size(64, 36);
  // The surface comes from the file-level pointer, which the test has to set before the run builds
  // this view.
  video.decor_mut().video = el::VideoSource{.surface = shown_surface};
  el::El screen = el::El::column().key("screen").size(120, 80).child(std::move(video));
  if (state.as<int>() == 0) screen = std::move(screen).child(el::El().key("plain").size(10, 12).background({1, 0, 0, 1}));
  return screen;
}

// The state is a plain int, 0 while the box is shown and 1 afterwards, so the box is dropped once.
bool drop_plain(el::StateRef state, runtime::Tx& tx, double clock) {
  if (state.as<int>() != 0 || clock < 0.1) return false;
  state.as<int>() = 1;
  tx.request_commit();
  return true;
}

TEST(TraceFrameData, AnElementThatVanishesUnderAPlayingVideoLeavesAnAfterImageAtItsLastPlace) {
  const base::testing::TempDir dir("kelp-trace-after-image");
  const std::filesystem::path file = dir.path() / "grey.mp4";
  video::testing::write_colour_video(file, {"gray"}, 30, 2.0);
  // The second pass differs only in that the player is never started, which ties the after-image
  // to playing and not to the mere presence of a video.
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    // Each pass gets a new surface, and the shared pointer is cleared after the run so that the
    // next pass cannot show the old one.
    shown_surface = std::make_shared<draw::NativeSurface>();
    const auto player = video::Player::create({.source = file});
    player->attach(*shown_surface);
    if (playing) player->play();
    ToolingArgs options;
    options.trace = (dir.path() / "run.jsonl").string();
    options.frames = 60;
    run_quietly({.title = "Video",
                 .view = video_view,
                 .initial_state = [] { return runtime::app_state(0); },
                 .geometry = {.width = 120, .height = 80},
                 .on_runtime = [](runtime::Runtime& rt) { rt.tick = drop_plain; }},
                options);
    shown_surface.reset();
    const std::vector<json::Value> lines = read_lines(*options.trace);
    const Declarations d = declarations(lines);
    ASSERT_TRUE(d.id.contains("kelp-frame/screen/plain"));
    const double plain = d.id.at("kelp-frame/screen/plain");
    std::optional<json::Value::Array> last_state;
    std::optional<std::size_t> gone_at;
    // Stops after the line that reports the box gone, which leaves last_state at what was written
    // before it. States are written only when they change, so that may be many lines earlier.
    for (std::size_t i = 1; i < lines.size() && !gone_at; ++i) {
      for (const json::Value& e : array_or_empty(member(lines[i], "e")))
        if (number((*e.as_array())[0]) == plain) last_state = *e.as_array();
      for (const json::Value& g : array_or_empty(member(lines[i], "g")))
        if (number(g) == plain) gone_at = i;
    }
    ASSERT_TRUE(last_state);
    ASSERT_TRUE(gone_at);
    // While the video plays, every element animates for it (tracks, growth, loop, scale-settle).
    const auto reasons = static_cast<std::uint64_t>(number((*last_state)[7])) >> 8;
    // 0x33 is bits 0, 1, 4 and 5. All four must be set while playing; when paused, at least one
    // must be missing.
    EXPECT_EQ((reasons & 0x33) == 0x33, playing);
    const json::Value::Array& ai = array_or_empty(member(lines[*gone_at], "ai"));
    if (!playing) {
      EXPECT_TRUE(ai.empty());
      continue;
    }
    ASSERT_EQ(ai.size(), 1u);
    const json::Value::Array& image = *ai[0].as_array();
    ASSERT_EQ(image.size(), 7u);
    EXPECT_EQ(number(image[0]), plain);
    // Exact equality holds because both entries give x, y, width and height to the same hundredth
    // of a point.
    for (std::size_t k = 1; k <= 4; ++k) EXPECT_EQ(number(image[k]), number((*last_state)[k])) << k;
    EXPECT_EQ(number(image[5]), 20.0);
    EXPECT_EQ(number(image[6]), 0.0);
  }
}

TEST(TreeFrameData, TwoElementsOfOneMatchedIdAreReportedInTheTreesWarnings) {
  const base::testing::TempDir dir("kelp-tree-warnings");
  const struct {
    const char* second_id;
    std::vector<std::string> warnings;
  } cases[] = {
      {"card", {"duplicate matched id \"card\": the last element in tree order is matched; give each element its own id"}},
      {"other", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second_id);
    static std::string second;
    // The view lambda captures nothing, so the id reaches it through a static. It is assigned here
    // and not in the initialiser, which would run for the first case only.
    second = c.second_id;
    ToolingArgs options;
    options.tree = (dir.path() / "tree.json").string();
    run_quietly({.title = "Cards",
                 .view =
                     [](el::StateRef) {
                       return el::El::column()
                           .key("cards")
                           .size(100, 60)
                           .child(el::El().key("a").size(100, 20).matched_id("card"))
                           .child(el::El().key("b").size(100, 20).matched_id(second));
                     },
                 .initial_state = [] { return runtime::app_state(0); },
                 .geometry = {.width = 100, .height = 60}},
                options);
    const json::Value tree = read_document(*options.tree);
    std::vector<std::string> warnings;
    for (const json::Value& w : array_or_empty(member(tree, "warnings")))
      warnings.push_back(*w.as_string());
    // With distinct ids the expected list is empty, which holds whether the tree has an empty
    // "warnings" list or none at all.
    EXPECT_EQ(warnings, c.warnings);
  }
}

}  // namespace
}  // namespace kelp::tooling::trace::frame_data
