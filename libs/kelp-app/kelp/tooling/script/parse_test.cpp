/*
 * Runs short JSON scripts through load and checks the records, times and messages that come out.
 * json_of reads the text, parsed is for scripts that must succeed and error_of for those that must
 * fail. The mark tests pass the result on to marks_of and mark_time, and the paste test writes its
 * pictures to a temporary directory.
 */
#include "kelp/tooling/script/parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "kelp/shortcuts/keys/key_table.h"
#include "kelp/tooling/mark_time.h"
#include "kelp/tooling/script/load.h"

namespace kelp::tooling::script {
namespace {

// Invalid JSON fails the test but does not stop it: the caller goes on with a default value.
json::Value json_of(std::string_view text) {
  auto v = json::read_document(text, [](json::Reader& r) { return json::Value::from_json(r); });
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// A failed load is reported with its message and returns an empty list, so a size assertion before
// indexing keeps a test from reading past the end.
std::vector<ScriptEvent> parsed(std::string_view text) {
  auto events = load(json_of(text));
  EXPECT_TRUE(events) << text << ": " << (events ? "" : events.error());
  return events ? *events : std::vector<ScriptEvent>{};
}

// A script that loads gives "no error", which then shows up as the mismatch in the caller's
// comparison.
std::string error_of(std::string_view text) {
  auto events = load(json_of(text));
  return events ? "no error" : events.error();
}

TEST(ScriptParse, ATimeAloneIsATapAtTheLastPointerPoint) {
  const std::vector<ScriptEvent> tap = parsed(R"([{"t":1.5}])");
  ASSERT_EQ(tap.size(), 3u);
  // A NoTarget without offsets is the last pointer point itself, so the tap happens wherever the
  // pointer was left.
  EXPECT_EQ(tap[0], (ScriptEvent{.time = 1.5, .target = NoTarget{}, .kind = kind::PointerMove{}}));
  EXPECT_EQ(tap[1], (ScriptEvent{.time = 1.5, .target = NoTarget{}, .kind = kind::PrimaryPress{}}));
  EXPECT_EQ(tap[2].kind, ScriptKind{kind::PrimaryRelease{}});
  // The release follows the press after 80 ms: 1.5 + 0.08.
  EXPECT_DOUBLE_EQ(tap[2].time, 1.58);
  // A number or a text is a tap at time 0; an object's missing "events" is none.
  EXPECT_EQ(parsed("[7, \"x\"]").size(), 6u);
  // A bare number has no members, so "t" falls back to 0.
  EXPECT_EQ(parsed("[7]")[0].time, 0.0);
  EXPECT_TRUE(parsed(R"({"displays":[]})").empty());
  EXPECT_TRUE(parsed(R"({"events":[]})").empty());
}

TEST(ScriptParse, TargetsAndButtons) {
  const std::vector<ScriptEvent> e = parsed(
      R"([{"type":"down","key":"save","x":3,"y":4},{"t":1,"type":"up","x":3,"y":4,"button":"back"},
          {"t":2,"type":"secondary-click","x":1}])");
  // The down makes a move and a press, the up a lone release, and the secondary click a press and
  // a release: 2 + 1 + 2.
  ASSERT_EQ(e.size(), 5u);
  // The element has both a key and a point, and the key wins.
  EXPECT_EQ(e[0], (ScriptEvent{.time = 0, .target = KeyTarget{"save"}, .kind = kind::PointerMove{}}));
  EXPECT_EQ(e[1].kind, ScriptKind{kind::PrimaryPress{}});
  // "back" is button 3, and the up puts no move before its release.
  EXPECT_EQ(e[2], (ScriptEvent{.time = 1, .target = PointTarget{3, 4}, .kind = kind::OtherRelease{.button = 3}}));
  // An x without a y makes no point, so the click falls back to the last pointer point.
  EXPECT_EQ(e[3], (ScriptEvent{.time = 2, .target = NoTarget{}, .kind = kind::SecondaryPress{}}));
  EXPECT_EQ(e[4].target, Target{NoTarget{}});
  EXPECT_DOUBLE_EQ(e[4].time, 2.08);
}

TEST(ScriptParse, ClickPeriodsDragsScrollsAndResizes) {
  const std::vector<ScriptEvent> triple = parsed(R"([{"type":"triple-click","hold":0.2}])");
  // Three clicks of a move, a press and a release each.
  ASSERT_EQ(triple.size(), 9u);
  // The next click starts 10 ms after the hold of 0.2 s ends, so the three start at 0, 0.21 and
  // 0.42.
  EXPECT_DOUBLE_EQ(triple[3].time, 0.21);
  EXPECT_DOUBLE_EQ(triple[6].time, 0.42);

  const std::vector<ScriptEvent> drag = parsed(R"([{"type":"drag","x":10,"y":10,"dx":100,"dur":0.1}])");
  // A move and a press, then 0.1 s at 120 steps a second, then the release.
  ASSERT_EQ(drag.size(), 2u + 12 + 1);
  // Index 7 is step 6 of 12, as the move and the press come first. Halfway in time is halfway
  // along the curve, so 50 of 100.
  EXPECT_EQ(drag[7].target, Target{(NoTarget{.dx = 50, .dy = 0})});
  // The expected time is copied from the record itself, so only target and kind are compared here;
  // the time is checked next with a tolerance for rounding.
  EXPECT_EQ(drag.back(), (ScriptEvent{.time = drag.back().time, .target = NoTarget{100, 0}, .kind = kind::PrimaryRelease{}}));
  EXPECT_DOUBLE_EQ(drag.back().time, 0.12);

  // The second duration tests the floor of 10 ms, which the expected values below repeat with
  // std::max.
  for (const double dur : {0.2, 0.0}) {
    const std::vector<ScriptEvent> scroll =
        parsed(R"([{"type":"scroll","x":5,"y":5,"dy":300,"fling":true,"dur":)" + std::to_string(dur) + "}]");
    // 0.2 s is 24 steps; 0 is raised to 0.01 s, whose 1.2 steps round up to 2.
    const std::size_t steps = dur > 0 ? 24 : 2;
    // One move before the steps and one fling after them.
    ASSERT_EQ(scroll.size(), 1 + steps + 1) << dur;
    float sum = 0;
    for (std::size_t j = 1; j <= steps; ++j) sum += std::get<kind::Scroll>(scroll[j].kind).dy;
    // The shares are rounded to float one by one, so their sum is only near 300.
    EXPECT_NEAR(sum, 300, 1e-3);
    // Index 0 is the move, so the index equal to the step count is the last scroll, which falls at
    // the full duration.
    EXPECT_NEAR(scroll[steps].time, std::max(dur, 0.01), 1e-12);
    // The expected speeds are 300 / 0.4 = 750 for the first duration and 300 / 0.02 = 15,000 for
    // the second.
    EXPECT_EQ(scroll.back().kind, ScriptKind{(kind::Fling{.vx = 0, .vy = static_cast<float>(300 / (2 * std::max(dur, 0.01)))})});
  }

  const std::vector<ScriptEvent> resize = parsed(R"([{"type":"resize","dw":40,"dh":-20,"dur":0.1}])");
  // 12 steps and the unchanged size they start from.
  ASSERT_EQ(resize.size(), 13u);
  EXPECT_EQ(resize.front().kind, ScriptKind{(kind::Resize{0, 0})});
  EXPECT_EQ(resize.back().kind, ScriptKind{(kind::Resize{40, -20})});
  EXPECT_EQ(parsed(R"([{"type":"fling","vx":3,"vy":9}])")[0].kind, ScriptKind{(kind::Fling{3, 0})});
}

TEST(ScriptParse, KeysChordsAndTyping) {
  const std::vector<ScriptEvent> typed = parsed(R"([{"type":"type","text":"aébcd"}])");
  // One key for each character, not for each byte: "é" takes two bytes but makes one record.
  ASSERT_EQ(typed.size(), 5u);
  // Characters are 35 ms apart, so the second one comes at 0.035.
  EXPECT_EQ(typed[1], (ScriptEvent{.time = 0.035, .target = NoTarget{}, .kind = kind::Key{.key = el::TextKey{"é"}}}));

  const std::vector<ScriptEvent> keys = parsed(
      R"([{"type":"key","name":"C","cmd":true},{"t":1,"type":"key-up","name":"Enter","shift":true},
          {"t":2,"type":"key","name":"K","code":"shift+k","shift":true,"repeat":true}])");
  // The first two events make one record each; the one with a "code" makes a key down and a key
  // up.
  ASSERT_EQ(keys.size(), 4u);
  const Modifiers cmd{.primary = true, .control = true};
  // With cmd held the key is a command key, and its character is the lowered "c" although the
  // script says "C".
  EXPECT_EQ(keys[0].kind, ScriptKind{(kind::Key{.key = el::CommandKey{U'c'}, .modifiers = cmd})});
  EXPECT_EQ(keys[1].kind, ScriptKind{(kind::KeyRelease{.key = el::NamedKey::Enter, .modifiers = {.shift = true}})});
  const KeyTransition k_down{.pressed = true, .repeat = true, .key = *shortcuts::keys::code_of_name("k")};
  // Shift is held and no "base" is written, so the base character stays empty.
  EXPECT_EQ(keys[2].kind, ScriptKind{(kind::CodedKey{.key = el::TextKey{"K"},
                                                      .modifiers = {.shift = true},
                                                      .transition = k_down,
                                                      .base = std::nullopt})});
  // The key up is a raw key with the same code and modifiers, and it does not take over the repeat
  // flag.
  EXPECT_EQ(keys[3].kind, ScriptKind{(kind::RawKey{.modifiers = {.shift = true},
                                                    .transition = KeyTransition{.pressed = false, .key = k_down.key}})});

  const std::vector<ScriptEvent> physical = parsed(R"([{"physical":"ctrl+a"},{"hold":"cmd+shift"},{"shortcut":"cmd+space"}])");
  ASSERT_EQ(physical.size(), 5u);
  EXPECT_EQ(std::get<kind::RawKey>(physical[0].kind).modifiers, (Modifiers{.primary = true, .control = true}));
  // A raw key with neither transition nor modifiers is the state in which no modifier is held.
  EXPECT_EQ(physical[2].kind, ScriptKind{kind::RawKey{}});
  // In a "hold", cmd sets primary alone, whereas the "cmd" flag of a key event sets control as
  // well.
  EXPECT_EQ(physical[3].kind, ScriptKind{(kind::RawKey{.modifiers = {.shift = true, .primary = true}})});
  // In a shortcut chord cmd is the Super bit, a third reading beside those of "hold" and the key
  // flag.
  EXPECT_EQ(std::get<kind::GlobalShortcut>(physical[4].kind).chord.modifiers, shortcuts::keys::Modifiers::Super);
}

TEST(ScriptParse, EqualTimesKeepTheirWrittenOrder) {
  const std::vector<ScriptEvent> e =
      parsed(R"([{"t":2,"type":"mark","name":"b"},{"t":1,"type":"mark","name":"a"},{"t":2,"focus":false}])");
  ASSERT_EQ(e.size(), 3u);
  // The mark at 1 moves to the front, while "b" and the focus change, both at 2, stay as written.
  EXPECT_EQ(e[0].kind, ScriptKind{kind::Mark{"a"}});
  EXPECT_EQ(e[1].kind, ScriptKind{kind::Mark{"b"}});
  EXPECT_EQ(e[2].kind, ScriptKind{kind::WindowFocus{false}});
}

TEST(ScriptParse, MarksNameTimesForAtAndStart) {
  // Written with the later mark first, so the test also covers the sort: the messages below list
  // intro before end.
  const std::vector<Mark> marks =
      marks_of(parsed(R"([{"t":4,"type":"mark","name":"end"},{"t":1,"type":"mark","name":"intro"}])"));
  EXPECT_EQ(mark_time(marks, "intro+0.5"), 1.5);
  // 4 - 10 would be negative, and the time stops at 0.
  EXPECT_EQ(mark_time(marks, "end-10"), 0.0);
  EXPECT_EQ(mark_time(marks, "intro"), 1.0);
  EXPECT_EQ(mark_time(marks, "outro").error(), "no mark outro in the script (marks: intro, end)");
  EXPECT_EQ(mark_time(marks, "intro+x").error(),
            "invalid mark time intro+x: expected an exact mark name or NAME+SECONDS/NAME-SECONDS (marks: intro, end)");
}

TEST(ScriptParse, FileDragsAndPastes) {
  const base::testing::TempDir dir("script-paste");
  const std::string png = (dir.path() / "a.png").string(), text_file = (dir.path() / "a.txt").string();
  // These 24 bytes have no pixel data after them and still pass as a picture, because only the
  // header is read; its 3 by 2 size is checked below.
  std::vector<std::uint8_t> header{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   3,   0,    0,    0,    2};
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the script reads it.
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 24);
  std::ofstream(text_file) << "not an image at all, but long enough";
  const std::vector<ScriptEvent> e = parsed(
      R"([{"drop_files":{"paths":["/a"],"at":[1,2],"hover":0.5}},{"t":3,"drag_files":"leave"},
          {"t":4,"paste":"hi"},{"t":5,"type":"paste","text":"x","html":"<b>x</b>","rtf":"{\\rtf1 x}","png":")" +
      png + R"("}])");
  // The drop makes two records, a drag over the window and the drop itself, and the other three
  // events make one each.
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0], (ScriptEvent{.time = 0, .target = PointTarget{1, 2}, .kind = kind::FileDrag{DragPhase::over, {"/a"}}}));
  // "hover" is the time between the two: the drop follows 0.5 s after the drag arrives, at the
  // same point.
  EXPECT_EQ(e[1], (ScriptEvent{.time = 0.5, .target = PointTarget{1, 2}, .kind = kind::FileDrag{DragPhase::drop, {"/a"}}}));
  // The text "leave" stands in place of an object, so there are no paths to carry.
  EXPECT_EQ(e[2].kind, ScriptKind{(kind::FileDrag{DragPhase::leave, {}})});
  EXPECT_EQ(e[3].kind, ScriptKind{kind::Paste{{.text = "hi"}}});
  const auto& image = std::get<kind::Paste>(e[4].kind).payload.image;
  // Asserted rather than expected, since the next lines dereference the image.
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3u);
  EXPECT_EQ(image->height, 2u);
  const runtime::ClipboardContent& rich = std::get<kind::Paste>(e[4].kind).payload;
  EXPECT_EQ(rich.text, "x");
  EXPECT_EQ(rich.html, "<b>x</b>");
  EXPECT_EQ(rich.rtf, "{\\rtf1 x}");
  // A picture of 8,193 × 8,192 pixels is more than the clipboard takes.
  header[18] = 0x20, header[19] = 0x01, header[22] = 0x20, header[23] = 0x00;
  const std::string wide = (dir.path() / "wide.png").string();
  // The file itself is still only 24 bytes long, so it is refused for the size its header claims
  // and not for its length on disk.
  std::ofstream(wide, std::ios::binary).write(reinterpret_cast<const char*>(header.data()), 24);
  EXPECT_EQ(error_of(R"([{"paste":{"png":")" + wide + R"("}}])"),
            "paste png " + wide + ": not a PNG, or over clipboard::MAX_IMAGE_BYTES");
  // A text file gets the same message as an oversized picture, because both are refused at the
  // same step.
  EXPECT_EQ(error_of(R"([{"paste":{"png":")" + text_file + R"("}}])"),
            "paste png " + text_file + ": not a PNG, or over clipboard::MAX_IMAGE_BYTES");
  // A missing file fails earlier, at the open, and so carries the system's error text.
  EXPECT_EQ(error_of(R"([{"paste":{"png":")" + png + R"(.gone"}}])"),
            "paste png " + png + ".gone: No such file or directory");
}

TEST(ScriptParse, EveryErrorMessage) {
  // Messages are compared whole, so a change of wording in the expansion code needs the same
  // change here. "cmd+" leaves an empty name after the plus, hence the two spaces in its message,
  // and "Shift" shows that modifier names are case-sensitive.
  const struct {
    std::string_view script, message;
  } cases[] = {
      {R"({"events":{}})", R"(script must be an array of events or {"events": [...]})"},
      {R"([{"hold":"cmd+"}])", "unknown modifier  in hold"},
      {R"([{"hold":"Shift"}])", "unknown modifier Shift in hold"},
      {R"([{"physical":"k+ctrl"}])", "invalid accelerator: k+ctrl"},
      {R"([{"type":"key","name":"a","code":"ctrl+a+b"}])", "invalid accelerator: ctrl+a+b"},
      {R"([{"type":"shortcut"}])", R"(a "shortcut" event needs a "chord", like "cmd+space")"},
      {R"([{"drag_files":{"at":[1,2]}}])", "drag_files needs \"paths\": [\"a file\", \u2026]"},
      {R"([{"drop_files":{"paths":[1],"at":[1,2]}}])", "drop_files: paths are strings"},
      {R"([{"drop_files":{"paths":[],"at":[1]}}])", R"(drop_files needs "at": [x, y] or "key")"},
      {R"([{"type":"tap","button":"left"}])", "unknown button left"},
      {R"([{"type":"key","name":"Return"}])", "unknown key Return"},
      {R"([{"type":"wheel","phase":"changed"}])", "unknown gesture phase changed; use began, moved or ended"},
      {R"([{"type":"mark","name":""}])", R"(a mark needs a "name")"},
      {R"([{"type":"menu-pick"}])", R"(menu-pick needs an "id")"},
      {R"([{"type":"file-dialog"}])", R"(file-dialog needs a "path" (file-dialog-cancel cancels))"},
      {R"([{"type":"hover"}])", "unknown event type hover"},
  };
  // The script is printed with a mismatch, since the cases share one line and could not be told
  // apart otherwise.
  for (const auto& c : cases) EXPECT_EQ(error_of(c.script), c.message) << c.script;
}

}  // namespace
}  // namespace kelp::tooling::script
