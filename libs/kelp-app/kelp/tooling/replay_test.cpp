// A headless run replaying an input script: the records reach the window's
// runtime through the host's entries, and the snapshot shows what the
// handlers did.
#include "kelp/tooling/replay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelp/pixels/testing/golden_image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/tooling/headless.h"

namespace kelp::tooling::headless {
namespace {

struct Switch {
  int presses = 0;
};

// A green tile that turns red when clicked once and blue when clicked twice,
// beside a white one that takes no presses.
el::El switch_view(el::StateRef state) {
  const int presses = state.as<Switch>().presses;
  const el::Color green{0, 1, 0, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1}, white{1, 1, 1, 1};
  return el::El::group()
      .direction(el::FlexDirection::Row)
      .key("switches")
      .size(40, 30)
      .child(el::El()
                 .key("toggle")
                 .size(20, 30)
                 .background(presses == 0 ? green : presses == 1 ? red : blue)
                 .interaction_flag(true)
                 .on_press([](Switch& s, el::Tx&) { ++s.presses; }))
      .child(el::El().key("still").size(20, 30).background(white));
}

app::AppSpec switch_spec() {
  return {.title = "Switch",
          .view = switch_view,
          .initial_state = [] { return runtime::app_state(Switch{}); },
          .geometry = {.width = 40, .height = 30}};
}

ToolingArgs scripted(const base::testing::TempDir& dir, std::string_view script) {
  std::ofstream(dir.path() / "script.json") << script;
  ToolingArgs options;
  options.script = (dir.path() / "script.json").string();
  options.snap = (dir.path() / "snap.png").string();
  options.scale = 1;
  return options;
}

TEST(ScriptReplay, PressesReachTheHandlersBeforeTheSnapshot) {
  const base::testing::TempDir dir("kelp-replay");
  const std::array<std::uint8_t, 4> green{0, 255, 0, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  const struct {
    const char* name;
    const char* script;
    std::array<std::uint8_t, 4> toggle;
  } cases[] = {
      {"a tap on the key", R"([{"t":0.1,"key":"toggle"}])", red},
      {"a tap at a point, at the run's start", R"({"events":[{"x":5,"y":5}]})", red},
      {"a tap on the other tile", R"([{"t":0.1,"key":"still"}])", green},
      {"a tap on the whole key path", R"([{"t":0.1,"key":"kelp-frame/switches/toggle"}])", red},
      {"a tap on the other tile's whole key path", R"([{"t":0.1,"key":"kelp-frame/switches/still"}])", green},
      {"a tap on the end of the key path", R"([{"t":0.1,"key":"switches/toggle"}])", red},
      // The second press has no place: it goes where the first pressed.
      {"a press, then one at the last point", R"([{"t":0.1,"key":"toggle"},{"t":0.3}])", blue},
      {"a double click", R"([{"t":0.1,"type":"double-click","x":10,"y":10}])", blue},
      // A press is a click only once the button comes up over the element.
      {"a press that is never released", R"([{"t":0.1,"type":"down","x":10,"y":10}])", green},
      {"a release alone", R"([{"t":0.1,"type":"up","x":10,"y":10}])", green},
      // The keyboard moves the focus to the tile, and Space presses it; Enter
      // is the window's default button's, which it has none of.
      {"Tab, then Space", R"([{"type":"key","name":"Tab"},{"t":0.2,"type":"key","name":" "}])", red},
      {"Tab, then Space by its code", R"([{"type":"key","name":"Tab"},{"t":0.2,"type":"key","name":" ","code":"space"}])", red},
      {"Tab, then Enter", R"([{"type":"key","name":"Tab"},{"t":0.2,"type":"key","name":"Enter"}])", green},
      {"Space without focus", R"([{"t":0.2,"type":"key","name":" "}])", green},
  };
  for (const auto& c : cases) {
    const ToolingArgs options = scripted(dir, c.script);
    run(switch_spec(), options, false);
    // The snapshot waits for one second after the script's last record.
    const pixels::RgbaImage snap = pixels::testing::read_png_or_fail(*options.snap);
    ASSERT_EQ(snap.width, 40u) << c.name;
    EXPECT_EQ(pixels::testing::pixel_at(snap, 10, 15), c.toggle) << c.name;
    EXPECT_EQ(pixels::testing::pixel_at(snap, 30, 15), (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << c.name;
  }
}

struct Linked {
  std::string opened;   // the target of the link last activated
  std::string pressed;  // the key of the text last pressed
};

// Two texts over two result tiles: "Read the terms" with a link over "terms",
// and "See the notes" with a mark named "notes" over its last word. The first
// tile turns green once the link ran, the second blue once the second text
// took a press.
el::El linked_view(el::StateRef state) {
  const Linked& s = state.as<Linked>();
  const el::Color white{1, 1, 1, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  el::El notes = el::El::text("See the notes").key("second").size(120, 20).on_press([](Linked& l, el::Tx&) {
    l.pressed = "second";
  });
  notes.text_mut().marks = {el::TextMark{.name = "notes", .fill = {1, 1, 0, 1}, .start = 8, .end = 13}};
  return el::El::column()
      .key("page")
      .size(120, 80)
      .background(white)
      .child(el::El::text("Read the terms")
                 .key("first")
                 .size(120, 20)
                 .link(9, 14, "https://example.org/terms")
                 .on_link([](Linked& l, std::string_view target, el::Tx&) { l.opened = std::string(target); }))
      .child(std::move(notes))
      .child(el::El().key("link-result").size(120, 20).background(s.opened.empty() ? white : green))
      .child(el::El().key("press-result").size(120, 20).background(s.pressed == "second" ? blue : white));
}

TEST(ScriptReplay, AScriptAimsAtALinkByItsTargetAndAtATextMarkByItsName) {
  const base::testing::TempDir dir("kelp-replay-targets");
  const ToolingArgs options =
      scripted(dir, R"([{"t":0.1,"key":"https://example.org/terms"},{"t":0.3,"key":"notes"}])");
  run({.title = "Linked",
       .view = linked_view,
       .initial_state = [] { return runtime::app_state(Linked{}); },
       .geometry = {.width = 120, .height = 80}},
      options, false);
  const pixels::RgbaImage snap = pixels::testing::read_png_or_fail(*options.snap);
  EXPECT_EQ(pixels::testing::pixel_at(snap, 60, 50), (std::array<std::uint8_t, 4>{0, 255, 0, 255})) << "the link ran";
  EXPECT_EQ(pixels::testing::pixel_at(snap, 60, 70), (std::array<std::uint8_t, 4>{0, 0, 255, 255}))
      << "the marked text took the press";
}

TEST(ScriptReplay, AMarkNamesTheSnapshotsTime) {
  const base::testing::TempDir dir("kelp-replay-mark");
  ToolingArgs options = scripted(dir, R"([{"t":0.5,"type":"mark","name":"before"},{"t":1,"key":"toggle"}])");
  options.at = TimeRef{.mark = "before"};
  run(switch_spec(), options, false);
  EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 10, 15), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  // The colour eases in after the click.
  options.at = TimeRef{.mark = "before+2"};
  run(switch_spec(), options, false);
  EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 10, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

// The runtime's clock runs at the script's pace: one frame interval per frame,
// so what the application does at a time shows in a snapshot taken after it
// and not in one taken before.
TEST(ScriptReplay, TheClockAdvancesOneFrameIntervalPerFrame) {
  const base::testing::TempDir dir("kelp-replay-clock");
  app::AppSpec spec = switch_spec();
  spec.on_runtime = [](runtime::Runtime& rt) {
    rt.tick = [](el::StateRef state, runtime::Tx&, double clock) {
      Switch& s = state.as<Switch>();
      if (clock < 1.0 || s.presses != 0) return false;
      s.presses = 1;
      return true;
    };
  };
  const struct {
    double at;
    std::array<std::uint8_t, 4> toggle;
  } cases[] = {{0.8, {0, 255, 0, 255}}, {2.5, {255, 0, 0, 255}}};
  for (const auto& c : cases) {
    ToolingArgs options = scripted(dir, "[]");
    options.at = TimeRef{.seconds = c.at};
    run(spec, options, false);
    EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 10, 15), c.toggle) << c.at;
  }
}

TEST(ScriptReplay, ASnapshotCutToAnElementsKey) {
  const base::testing::TempDir dir("kelp-replay-crop");
  ToolingArgs options = scripted(dir, R"([{"t":0.1,"key":"toggle"}])");
  options.scale = 2;
  options.crop_key = "still";
  run(switch_spec(), options, false);
  const pixels::RgbaImage cut = pixels::testing::read_png_or_fail(*options.snap);
  ASSERT_EQ(cut.width, 40u);
  ASSERT_EQ(cut.height, 60u);
  EXPECT_EQ(pixels::testing::pixel_at(cut, 0, 0), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(pixels::testing::pixel_at(cut, 39, 59), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
  // Also by the element's key path.
  options.crop_key = "switches";
  run(switch_spec(), options, false);
  const pixels::RgbaImage whole = pixels::testing::read_png_or_fail(*options.snap);
  EXPECT_EQ(whole.width, 80u);
  EXPECT_EQ(pixels::testing::pixel_at(whole, 10, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(ScriptReplay, ResizesGrowTheWindowFromWhereTheirSequenceStarts) {
  const base::testing::TempDir dir("kelp-replay-resize");
  const struct {
    const char* script;
    std::uint32_t width, height;
  } cases[] = {
      {R"([{"type":"resize","dw":20,"dh":-10,"dur":0.1}])", 60, 20},
      // Each sequence starts from the size the one before left.
      {R"([{"type":"resize","dw":20},{"t":0.5,"type":"resize","dw":20}])", 80, 30},
      {R"([{"type":"resize","dw":-100,"dh":-100}])", 1, 1},
  };
  for (const auto& c : cases) {
    const ToolingArgs options = scripted(dir, c.script);
    run(switch_spec(), options, false);
    const pixels::RgbaImage snap = pixels::testing::read_png_or_fail(*options.snap);
    EXPECT_EQ(snap.width, c.width) << c.script;
    EXPECT_EQ(snap.height, c.height) << c.script;
  }
}

// Frames still being read back when the window grows keep the size they were
// drawn at: each dumped frame of a growing window shows the tiles where they are.
TEST(ScriptReplay, EveryFrameDumpedWhileTheWindowGrowsHoldsItsOwnSize) {
  const base::testing::TempDir dir("kelp-replay-grow-dump");
  ToolingArgs options = scripted(dir, R"([{"type":"resize","dw":30,"dh":10,"dur":0.5}])");
  options.snap.reset();
  options.out = (dir.path() / "frames").string();
  options.frames = 40;
  run(switch_spec(), options, false);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(*options.out)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 40u);
  std::uint32_t widest = 0;
  for (const std::filesystem::path& file : files) {
    const pixels::RgbaImage frame = pixels::testing::read_png_or_fail(file);
    ASSERT_EQ(frame.pixels.size(), std::size_t{frame.width} * frame.height * 4) << file;
    widest = std::max(widest, frame.width);
    EXPECT_EQ(pixels::testing::pixel_at(frame, 10, 15), (std::array<std::uint8_t, 4>{0, 255, 0, 255})) << file;
    EXPECT_EQ(pixels::testing::pixel_at(frame, 30, 25), (std::array<std::uint8_t, 4>{255, 255, 255, 255})) << file;
  }
  EXPECT_EQ(widest, 70u) << "the window grew";
}

// Two tiles, green over red, in a scrolling column one tile high.
app::AppSpec scroller_spec() {
  return {.title = "Scroller",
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
          .initial_state = [] { return runtime::app_state(Switch{}); },
          .geometry = {.width = 40, .height = 30}};
}

TEST(ScriptReplay, AScrollMovesTheColumnUnderThePointer) {
  const base::testing::TempDir dir("kelp-replay-scroll");
  const struct {
    const char* script;
    std::array<std::uint8_t, 4> seen;
  } cases[] = {
      // The delta is a wheel's: a negative one brings what lies below into view.
      {R"([{"type":"scroll","x":20,"y":15,"dy":-30}])", {255, 0, 0, 255}},
      {R"([{"type":"scroll","x":20,"y":15,"dy":30}])", {0, 255, 0, 255}},
      // Without a place the scroll goes where the pointer is, the corner
      // before it has moved.
      {R"([{"type":"scroll","dy":-30}])", {255, 0, 0, 255}},
      {R"([{"type":"move","x":20,"y":15},{"t":0.1,"type":"scroll","dy":-30}])", {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    const ToolingArgs options = scripted(dir, c.script);
    run(scroller_spec(), options, false);
    EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 20, 15), c.seen) << c.script;
  }
}

// The scrolling column of two tiles with a wheel handler that counts the
// wheel events it sees (the top tile turns blue at the first) and takes
// them or lets them pass.
app::AppSpec wheel_spec(bool takes) {
  return {.title = "Wheel",
          .view =
              [takes](el::StateRef state) {
                el::El list = el::El::column()
                                  .key("list")
                                  .size(40, 30)
                                  .overflow(el::Overflow::Hidden, el::Overflow::Scroll)
                                  .scroll(el::ScrollKind::Plain)
                                  .child(el::El().key("top").size(40, 30).background(
                                      state.as<Switch>().presses == 0 ? el::Color{0, 1, 0, 1} : el::Color{0, 0, 1, 1}))
                                  .child(el::El().key("bottom").size(40, 30).background({1, 0, 0, 1}));
                list.handlers_mut().gestures.get_or_create().on_wheel =
                    el::states::erase<bool(const el::WheelEvent&, el::Tx&)>([takes](Switch& s, const el::WheelEvent&, el::Tx& tx) {
                      ++s.presses;
                      tx.request_commit();
                      return takes;
                    });
                return list;
              },
          .initial_state = [] { return runtime::app_state(Switch{}); },
          .geometry = {.width = 40, .height = 30}};
}

TEST(ScriptReplay, AScrollOverAWindowWithAWheelHandlerReachesTheHandlerFirst) {
  const base::testing::TempDir dir("kelp-replay-wheel");
  const struct {
    const char* name;
    const char* script;
    bool takes;
    std::array<std::uint8_t, 4> seen;
  } cases[] = {
      {"the handler takes it: nothing scrolls", R"([{"type":"scroll","x":20,"y":15,"dy":-30}])", true, {0, 0, 255, 255}},
      {"the handler lets it pass: the column scrolls", R"([{"type":"scroll","x":20,"y":15,"dy":-30}])", false,
       {255, 0, 0, 255}},
      {"a sideways scroll the handler takes", R"([{"type":"scroll","x":20,"y":15,"dx":-5,"dy":0}])", true,
       {0, 0, 255, 255}},
  };
  for (const auto& c : cases) {
    const ToolingArgs options = scripted(dir, c.script);
    run(wheel_spec(c.takes), options, false);
    EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 20, 15), c.seen) << c.name;
  }
}

TEST(ScriptReplay, MessagesPostedThroughTheHandleRunBetweenFrames) {
  const base::testing::TempDir dir("kelp-replay-posted");
  app::AppSpec spec = switch_spec();
  // Posted before the run, as a worker might: it counts one click, and the
  // script's click is the second.
  spec.handle.send([](const el::HandlerStates& states, runtime::Tx&) {
    states.get<Switch>().presses = 1;
    return true;
  });
  ToolingArgs options = scripted(dir, R"([{"t":0.2,"key":"toggle"}])");
  run(spec, options, false);
  EXPECT_EQ(pixels::testing::pixel_at(pixels::testing::read_png_or_fail(*options.snap), 10, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
}

// Two fields, "from" and "to"; what each edit leaves in them is seen by the test.
struct Fields {
  el::EditState from, to;
};
struct SeenFields {
  std::string from, to;
  std::vector<el::Mark> to_marks;
};
SeenFields seen_fields;
el::EditState first_from;

el::El fields_view(el::StateRef state) {
  const Fields& now = state.as<Fields>();
  const auto field = [](const el::EditState& edit, const char* key, auto bind, auto seen) {
    el::El input = el::El::text_input(edit, el::TextStyle{}).key(key).size(200, 24);
    input.edit_mut()->rich = 1;
    return std::move(input).bind_edit(bind).on_change(seen);
  };
  return el::El::column()
      .key("fields")
      .size(200, 60)
      .child(field(
          now.from, "from", [](Fields& f) -> el::EditState& { return f.from; },
          [](Fields& f, el::Tx&) { seen_fields.from = f.from.text; }))
      .child(field(
          now.to, "to", [](Fields& f) -> el::EditState& { return f.to; },
          [](Fields& f, el::Tx&) {
            seen_fields.to = f.to.text;
            seen_fields.to_marks = f.to.marks;
          }));
}

app::AppSpec fields_spec() {
  return {.title = "Fields",
          .view = fields_view,
          .initial_state = [] { return runtime::app_state(Fields{.from = first_from, .to = {}}); },
          .geometry = {.width = 200, .height = 60}};
}

// A copy or cut made in a headless run goes to the run's own clipboard, and a
// paste in the same run takes it back, with a rich copy's pills trusted as
// our own.
TEST(ScriptReplay, ACopyInTheRunIsPastedInTheRun) {
  const base::testing::TempDir dir("kelp-replay-clipboard");
  el::EditState rich = el::EditState::from_text("hi Ann");
  rich.rich = true;
  rich.marks = {{el::MarkKind::Pill, {3, 6}, "user:7"}};
  rich.after_edit();
  const auto select_all_and = [](char letter) {
    return std::string(R"([{"t":0.1,"key":"from"},{"t":0.3,"type":"key","name":"a","cmd":true},)") +
           R"({"t":0.5,"type":"key","name":")" + letter + R"(","cmd":true},{"t":0.7,"key":"to"},)" +
           R"({"t":0.9,"type":"key","name":"v","cmd":true}])";
  };
  const el::Mark pill{el::MarkKind::Pill, {3, 6}, "user:7"};
  const struct {
    const char* name;
    el::EditState from;
    std::string script;
    std::string from_after, to_after;
    std::vector<el::Mark> to_marks;
  } cases[] = {
      {"a copy is pasted", el::EditState::from_text("hello"), select_all_and('c'), "<unchanged>", "hello", {}},
      {"a cut is pasted and leaves its field", el::EditState::from_text("hello"), select_all_and('x'), "", "hello", {}},
      {"our own rich copy keeps its pill", rich, select_all_and('c'), "<unchanged>", "hi Ann", {pill}},
      {"nothing copied, nothing pasted", el::EditState::from_text("hello"),
       R"([{"t":0.1,"key":"to"},{"t":0.3,"type":"key","name":"v","cmd":true}])", "<unchanged>", "", {}},
      // Only Ctrl+V alone is the paste shortcut.
      {"a copy is not pasted by Ctrl+Alt+V", el::EditState::from_text("hello"),
       select_all_and('c').replace(select_all_and('c').rfind(R"("cmd":true)"), 10, R"("cmd":true,"alt":true)"),
       "<unchanged>", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen_fields = {.from = "<unchanged>", .to = {}, .to_marks = {}};
    first_from = c.from;
    ToolingArgs options = scripted(dir, c.script);
    run(fields_spec(), options, false);
    EXPECT_EQ(seen_fields.from, c.from_after);
    EXPECT_EQ(seen_fields.to, c.to_after);
    ASSERT_EQ(seen_fields.to_marks.size(), c.to_marks.size());
    for (std::size_t i = 0; i < c.to_marks.size(); ++i) {
      EXPECT_EQ(seen_fields.to_marks[i].kind, c.to_marks[i].kind);
      EXPECT_EQ(seen_fields.to_marks[i].range, c.to_marks[i].range);
      EXPECT_EQ(seen_fields.to_marks[i].value, c.to_marks[i].value);
    }
  }
}

// What the handler's clipboard reads found, in order.
std::vector<std::string> seen_reads;

// A button whose press copies a text, then reads the clipboard back.
el::El copy_and_read_view(el::StateRef) {
  return el::El()
      .key("copy")
      .size(40, 30)
      .background({1, 1, 1, 1})
      .interaction_flag(true)
      .on_press([](Switch& s, el::Tx& tx) {
        tx.set_clipboard_text("copied " + std::to_string(++s.presses));
        tx.read_clipboard([](const el::HandlerStates&, const runtime::ClipboardContent& c, el::Tx&) {
          seen_reads.push_back(c.text);
        });
      });
}

// A handler's copy and read in one turn reach the run's clipboard in that
// order as the turn's effects are applied: each read finds the copy before it.
TEST(ScriptReplay, AHandlersReadFindsTheCopyItMadeJustBefore) {
  const base::testing::TempDir dir("kelp-replay-read");
  seen_reads.clear();
  const app::AppSpec spec{.title = "Copier",
                          .view = copy_and_read_view,
                          .initial_state = [] { return runtime::app_state(Switch{}); },
                          .geometry = {.width = 40, .height = 30}};
  ToolingArgs options = scripted(dir, R"([{"t":0.1,"key":"copy"},{"t":0.3,"key":"copy"}])");
  run(spec, options, false);
  EXPECT_THAT(seen_reads, ::testing::ElementsAre("copied 1", "copied 2"));
}

// What the window's own paste handler was handed, as one line each.
std::vector<std::string> seen_pastes;

// A window that takes pastes itself, all of the clipboard's forms.
el::El paste_taker_view(el::StateRef) {
  el::El root = el::El().key("taker").size(40, 30).background({1, 1, 1, 1});
  root.handlers_mut().on_paste = el::Flagged<el::PasteHandler>{
      .fn = el::PasteHandler([](const el::HandlerStates&, const el::PasteRequest& p, el::Tx&) {
        std::string line = "text \"" + p.text + "\"";
        if (p.html) line += " html";
        if (p.rtf) line += " rtf \"" + *p.rtf + "\"";
        if (p.image) line += " png " + std::to_string(p.image->width) + "x" + std::to_string(p.image->height);
        seen_pastes.push_back(line);
        return true;
      }),
      .flag = 1};
  return root;
}

// A scripted paste reaches the window's paste handler with every form it
// carries: the text, the HTML, the RTF and the picture.
TEST(ScriptReplay, APasteHandsTheWindowItsRtfAndItsPicture) {
  const base::testing::TempDir dir("kelp-replay-paste");
  pixels::RgbaImage picture{.width = 3, .height = 2};
  picture.pixels.assign(std::size_t{3} * 2 * 4, 200);
  ASSERT_TRUE(pixels::testing::write_png(dir.path() / "picture.png", picture));
  const std::string png = (dir.path() / "picture.png").string();
  const struct {
    const char* name;
    std::string paste;
    std::string seen;
  } cases[] = {
      {"text alone", R"({"text":"hi"})", R"(text "hi")"},
      {"every form", R"({"text":"x","html":"<b>x</b>","rtf":"{\\rtf1 x}","png":")" + png + R"("})",
       R"(text "x" html rtf "{\rtf1 x}" png 3x2)"},
      {"a picture alone", R"({"png":")" + png + R"("})", R"(text "" png 3x2)"},
      {"RTF alone", R"({"rtf":"{\\rtf1 y}"})", R"(text "" rtf "{\rtf1 y}")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen_pastes.clear();
    const app::AppSpec spec{.title = "Taker",
                            .view = paste_taker_view,
                            .initial_state = [] { return runtime::app_state(Switch{}); },
                            .geometry = {.width = 40, .height = 30}};
    ToolingArgs options = scripted(dir, R"([{"t":0.1,"paste":)" + c.paste + "}]");
    run(spec, options, false);
    EXPECT_THAT(seen_pastes, ::testing::ElementsAre(c.seen));
  }
}

TEST(ScriptReplayDeathTest, ScriptsThatCannotBeReplayedEndTheRunWithTheirReason) {
  const base::testing::TempDir dir("kelp-replay-fail");
  const struct {
    std::string script;
    std::optional<std::string> crop_key;
    std::string message;
  } cases[] = {
      {R"([{"t":0.1,"key":"save"}])", std::nullopt, "script: no element with key \"save\"\n"},
      {R"([{"t":0.1,"type":"menu-pick","id":"copy"}])", std::nullopt, "script pop-up menu: "},
      {R"([{"type":"file-dialog-cancel"}])", std::nullopt, "script file dialog: no file dialog is open\n"},
      {R"([{"type":"hover"}])", std::nullopt, "unknown event type hover\n"},
      {"[1,", std::nullopt, "script.json: "},
      {"[]", "gone", "--crop \"gone\": no element has that key or path\n"},
      {R"({"events":[],"displays":[]})", std::nullopt, "script: \"displays\" is empty\n"},
  };
  for (const auto& c : cases) {
    ToolingArgs options = scripted(dir, c.script);
    options.crop_key = c.crop_key;
    EXPECT_EXIT(run(switch_spec(), options, false), ::testing::ExitedWithCode(2), ::testing::HasSubstr(c.message))
        << c.script;
  }
  // The first frame the growing window gives is one pixel wider.
  ToolingArgs grown = scripted(dir, R"([{"t":0.1,"type":"resize","dw":10}])");
  grown.video = (dir.path() / "grown.mp4").string();
  EXPECT_EXIT(run(switch_spec(), grown, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("--video needs one frame size, but the window changed from 40x30 to 41x30 pixels\n"));
  ToolingArgs missing;
  missing.script = (dir.path() / "none.json").string();
  missing.snap = (dir.path() / "never.png").string();
  EXPECT_EXIT(run(switch_spec(), missing, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("/none.json: No such file or directory\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));
}

}  // namespace
}  // namespace kelp::tooling::headless
