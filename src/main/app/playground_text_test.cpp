// The playground's text stories. In the real application's window on an X
// server of the test's own, a drag across the selectable paragraph and the
// rows of its list and Ctrl+C put the dragged text on the server's clipboard,
// read back by xclip, and a press on a link shows which link ran. Through
// talvo --playground --script, a press on a link aimed at by its target shows
// which link ran, a secondary press on another opens its menu, whose pick
// opens that link, and a double click aimed at a marked word by the mark's
// name selects that word and no other.
#include <xcb/xcb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/run_program.h"
#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "json/value.h"
#include "main/testing/tree_dump.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/xvfb.h"

namespace talvo::main::playground_text {
namespace {

using namespace std::chrono_literals;
using main::testing::eventually;

constexpr std::uint32_t kControl = 0xffe3, kAlt = 0xffe9, kShift = 0xffe1;
// The stage's columns in the window: from the story list's divider to the side column's.
constexpr int kStageLeft = 201, kStageWidth = 1180 - 200 - 264 - 2;

// One line of text on the stage: its rows and the columns its glyphs reach, in window pixels.
struct Line {
  int top = 0, bottom = 0, left = 0, right = 0;
  int middle() const { return (top + bottom) / 2; }
};

// The lines of light glyphs on the stage's dark background, top to bottom.
std::vector<Line> lines_on_stage(const kelp::pixels::RgbaImage& image) {
  std::vector<Line> lines;
  bool in_line = false;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    int left = -1, right = -1;
    for (int x = kStageLeft; x < kStageLeft + kStageWidth; ++x) {
      const auto p = kelp::pixels::testing::pixel_at(image, static_cast<std::uint32_t>(x), y);
      if ((p[0] * 3 + p[1] * 6 + p[2]) / 10 < 128) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left < 0) {
      in_line = false;
      continue;
    }
    if (!in_line) lines.push_back({.top = static_cast<int>(y), .bottom = static_cast<int>(y), .left = left, .right = right});
    Line& line = lines.back();
    line.bottom = static_cast<int>(y);
    line.left = std::min(line.left, left);
    line.right = std::max(line.right, right);
    in_line = true;
  }
  return lines;
}

// What the X server's clipboard holds, as xclip reads it; none while nothing owns it.
std::optional<std::string> clipboard() {
  const auto read = base::run_program({.argv = {"xclip", "-o", "-selection", "clipboard"},
                                       .environment = std::nullopt,
                                       .input = std::nullopt,
                                       .capture_output = true,
                                       .deadline = std::chrono::steady_clock::now() + 10s});
  if (!read || !read->status || !read->status->success()) return std::nullopt;
  return read->out;
}

// The application's window on an X server of the test's own, its playground
// opened by its shortcut at the one story the list's filter leaves for `filter`.
class StoryWindow {
 public:
  explicit StoryWindow(std::string_view filter) {
    started_ = xvfb_.start("1280x1024x24").empty();
    if (!started_) return;
    main::testing::write_finished_setup(home_.data_dir());
    app_.emplace(std::vector<std::string>{},
                 std::map<std::string, std::optional<std::string>>{
                     {"XAUTHORITY", (home_.root() / "Xauthority").string()},
                     {"TALVO_API_URL", "http://127.0.0.1:9"},
                     {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                     {"TALVO_CLERK_CLIENT_ID", "talvo-test"},
                     {"XDG_CONFIG_HOME", (home_.root() / "config").string()}});
    input_.emplace();
    xcb_connection_t* c = input_->connection();
    if (!eventually([&] { return (window_ = main::testing::find_main_window(c, input_->root())) != XCB_NONE; })) return;
    const kelp::pixels::RgbaImage main_window = main::testing::settled_image(c, window_);
    // Ctrl+Alt+Shift+P opens the playground; the filter leaves the story's row alone below its group's.
    input_->move_to(900, 600);
    for (const std::uint32_t k : {kControl, kAlt, kShift}) input_->key(k, true);
    input_->tap('p');
    for (const std::uint32_t k : {kShift, kAlt, kControl}) input_->key(k, false);
    input_->sync();
    if (!eventually([&] { return image().pixels != main_window.pixels; })) return;
    const kelp::pixels::RgbaImage opened = settled();
    click(100, 50);
    for (const char letter : filter) input_->tap(static_cast<std::uint32_t>(letter));
    input_->sync();
    if (!eventually([&] { return image().pixels != opened.pixels; })) return;
    const kelp::pixels::RgbaImage filtered = settled();
    click(80, 112);
    staged_ = eventually([&] { return image().pixels != filtered.pixels; });
  }
  ~StoryWindow() {
    if (!app_) return;
    app_->signal(SIGTERM);
    (void)app_->finish(30s);
  }
  bool staged() const { return started_ && staged_; }
  kelp::platform::testing::FakeInput& input() { return *input_; }
  kelp::pixels::RgbaImage image() { return main::testing::window_image(input_->connection(), window_); }
  kelp::pixels::RgbaImage settled() { return main::testing::settled_image(input_->connection(), window_); }
  void click(int x, int y, std::uint8_t button = 1) {
    input_->move_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    input_->button(button, true);
    input_->button(button, false);
    input_->sync();
  }

 private:
  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  std::optional<main::testing::TalvoProcess> app_;
  std::optional<kelp::platform::testing::FakeInput> input_;
  xcb_window_t window_ = XCB_NONE;
  bool started_ = false, staged_ = false;
};

TEST(PlaygroundText, DraggingAcrossSelectableTextAndPressingCtrlCCopiesWhatWasDragged) {
  StoryWindow shown("selectable");
  ASSERT_TRUE(shown.staged()) << "the story is on the stage";
  kelp::platform::testing::FakeInput& input = shown.input();
  const std::vector<Line> lines = lines_on_stage(shown.settled());
  // The paragraph's two lines, then the four rows.
  ASSERT_EQ(lines.size(), 6u);

  // Each drag runs from the first glyph's left half on one line (the text's
  // box may start a pixel right of the glyph's first pixel) to past the end of
  // another, in steps, as a hand moves the pointer.
  const auto drag = [&](const Line& from, const Line& to) {
    input.move_to(static_cast<std::int16_t>(from.left + 1), static_cast<std::int16_t>(from.middle()));
    input.button(1, true);
    for (int step = 1; step <= 8; ++step) {
      const int x = from.left + 1 + (to.right + 12 - from.left - 1) * step / 8;
      const int y = from.middle() + (to.middle() - from.middle()) * step / 8;
      input.move_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      input.sync();
      std::this_thread::sleep_for(20ms);
    }
    input.button(1, false);
    input.key(kControl, true);
    input.tap('c');
    input.key(kControl, false);
    input.sync();
  };
  struct Case {
    std::size_t from, to;
    std::string copied;
  };
  const Case cases[] = {
      {.from = 0, .to = 5,
       .copied = "Hold the shortcut, speak, and let go: what you said is written where the cursor was.\n"
                 "Buy oat milk\nCall the dentist\nSend the invoice\nWater the plants"},
      {.from = 3, .to = 4, .copied = "Call the dentist\nSend the invoice"},
  };
  for (const Case& k : cases) {
    drag(lines[k.from], lines[k.to]);
    std::optional<std::string> copied;
    EXPECT_TRUE(eventually([&] { return (copied = clipboard()) == k.copied; }))
        << "lines " << k.from << " to " << k.to << " copied " << copied.value_or("nothing");
  }
}

using main::testing::keyed;
using main::testing::member_of;
using main::testing::read_json;
using main::testing::text_of;

// Runs the playground at `story` with `script`, writing the stage's snapshot
// and the tree into `dir`.
main::testing::ProcessResult run_story(const base::testing::TempDir& dir, const std::string& story,
                                       const std::string& script) {
  const main::testing::SignedOutHome home;
  std::ofstream(dir.path() / "script.json") << script;
  return main::testing::run_talvo({"--snap", (dir.path() / "stage.png").string(), "--tree",
                                   (dir.path() / "tree.json").string(), "--playground", story, "--script",
                                   (dir.path() / "script.json").string(), "--scale", "1"},
                                  home.env());
}

TEST(PlaygroundText, ALinkRunsWithItsTargetAndItsSecondaryPressOpensItsMenu) {
  const base::testing::TempDir dir("talvo-playground-links");
  struct Case {
    std::string script, shown;
  };
  const Case cases[] = {
      {.script = "[]", .shown = "No link opened yet"},
      {.script = R"([{"t":0.2,"type":"click","key":"guide"}])", .shown = "Opened guide"},
      {.script = R"([{"t":0.2,"type":"click","key":"privacy"}])", .shown = "Opened privacy"},
      // The menu's one item opens the link it was opened on.
      {.script = R"([{"t":0.2,"type":"secondary-click","key":"privacy"},{"t":0.5,"type":"menu-pick","id":"open"}])",
       .shown = "Opened privacy"},
      {.script = R"([{"t":0.2,"type":"secondary-click","key":"guide"},{"t":0.5,"type":"menu-cancel"}])",
       .shown = "No link opened yet"},
  };
  for (const Case& k : cases) {
    const main::testing::ProcessResult ran = run_story(dir, "Links", k.script);
    ASSERT_EQ(ran.status, 0) << k.script << "\n" << ran.err;
    EXPECT_EQ(text_of(keyed(read_json(dir.path() / "tree.json"), "links-status")), k.shown) << k.script;
  }
  // A menu asked for beside the links is none of theirs: there is nothing to pick.
  const main::testing::ProcessResult beside = run_story(
      dir, "Links", R"([{"t":0.2,"type":"secondary-click","key":"links-status"},{"t":0.5,"type":"menu-pick","id":"open"}])");
  EXPECT_NE(beside.status, 0);
  EXPECT_NE(beside.err.find("no pop-up menu is open"), std::string::npos) << beside.err;
}

// The columns of one line of a stage's picture, in the stage's own
// coordinates: `x_offset` is where the stage starts in `image`. The stage's
// edges, where its focus ring may show, are left out.
std::vector<std::array<std::uint8_t, 4>> line_pixels(const kelp::pixels::RgbaImage& image, int x_offset, const Line& line) {
  std::vector<std::array<std::uint8_t, 4>> out;
  for (int y = line.top - 2; y <= line.bottom + 2; ++y)
    for (int x = 4; x < kStageWidth - 4; ++x)
      out.push_back(kelp::pixels::testing::pixel_at(image, static_cast<std::uint32_t>(x + x_offset), static_cast<std::uint32_t>(y)));
  return out;
}

// Whether two lines of pixels show the same, each channel within 2/255.
bool alike(const std::vector<std::array<std::uint8_t, 4>>& a, const std::vector<std::array<std::uint8_t, 4>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t ch = 0; ch < 3; ++ch)
      if (std::abs(int{a[i][ch]} - int{b[i][ch]}) > 2) return false;
  return true;
}

// A press on a link in the window, found by its accent colour, shows the
// link's name below the text, as the tooling's run shows it when its script
// presses the link aimed at by its target.
TEST(PlaygroundText, APressOnALinkInTheWindowShowsWhichLinkRan) {
  const base::testing::TempDir dir("talvo-playground-link-window");
  std::map<std::string, kelp::pixels::RgbaImage> expected;
  for (const std::string target : {"guide", "privacy"}) {
    const main::testing::ProcessResult ran =
        run_story(dir, "Links", R"([{"t":0.2,"type":"click","key":")" + target + R"("}])");
    ASSERT_EQ(ran.status, 0) << ran.err;
    expected[target] = kelp::pixels::testing::read_png_or_fail(dir.path() / "stage.png");
  }

  StoryWindow shown("links");
  ASSERT_TRUE(shown.staged()) << "the story is on the stage";
  const kelp::pixels::RgbaImage resting = shown.settled();
  const std::vector<Line> lines = lines_on_stage(resting);
  ASSERT_EQ(lines.size(), 3u) << "the text's two lines and the line below it";
  const Line& status = lines[2];
  // The links' columns on the text's first line: runs of the accent's blue.
  std::vector<std::array<int, 2>> links;
  for (int x = kStageLeft; x < kStageLeft + kStageWidth; ++x) {
    bool blue = false;
    for (int y = lines[0].top; y <= lines[0].bottom && !blue; ++y) {
      const auto p = kelp::pixels::testing::pixel_at(resting, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      blue = p[2] > p[0] + 60;
    }
    if (!blue) continue;
    if (links.empty() || x - links.back()[1] > 12) links.push_back({x, x});
    links.back()[1] = x;
  }
  ASSERT_EQ(links.size(), 2u) << "the shortcut guide and the privacy notes";
  EXPECT_FALSE(alike(line_pixels(resting, kStageLeft, status), line_pixels(expected["guide"], 0, status)));

  const std::pair<std::string, std::array<int, 2>> presses[] = {{"guide", links[0]}, {"privacy", links[1]}};
  for (const auto& [target, columns] : presses) {
    shown.click((columns[0] + columns[1]) / 2, lines[0].middle());
    EXPECT_TRUE(eventually([&] {
      return alike(line_pixels(shown.image(), kStageLeft, status), line_pixels(expected[target], 0, status));
    })) << target;
  }
}

// The middle of an element's rectangle in the tree, in the stage's snapshot.
std::array<std::uint32_t, 2> middle_on_stage(const json::Value* element) {
  const json::Value::Array& rect = *member_of(*element, "rect")->as_array();
  return {static_cast<std::uint32_t>(*rect[0].as_f64() + *rect[2].as_f64() / 2 - kStageLeft),
          static_cast<std::uint32_t>(*rect[1].as_f64() + *rect[3].as_f64() / 2)};
}

TEST(PlaygroundText, ADoubleClickAimedAtAMarkByItsNameSelectsThatWordAlone) {
  const base::testing::TempDir dir("talvo-playground-marks");
  const main::testing::ProcessResult resting = run_story(dir, "Marks", "[]");
  ASSERT_EQ(resting.status, 0) << resting.err;
  const json::Value tree = read_json(dir.path() / "tree.json");
  ASSERT_EQ(text_of(keyed(tree, "heard")), "coffee");
  ASSERT_EQ(text_of(keyed(tree, "misheard")), "toffee");
  const kelp::pixels::RgbaImage before = kelp::pixels::testing::read_png_or_fail(dir.path() / "stage.png");

  const main::testing::ProcessResult ran = run_story(dir, "Marks", R"([{"t":0.2,"type":"double-click","key":"misheard"}])");
  ASSERT_EQ(ran.status, 0) << ran.err;
  const kelp::pixels::RgbaImage after = kelp::pixels::testing::read_png_or_fail(dir.path() / "stage.png");
  // Beside the glyphs, under the word's bottom half: the mark's fill, then the selection's over it.
  const auto under = [&](const kelp::pixels::RgbaImage& image, const json::Value* mark) {
    const std::array<std::uint32_t, 2> at = middle_on_stage(mark);
    const json::Value::Array& rect = *member_of(*mark, "rect")->as_array();
    return kelp::pixels::testing::pixel_at(image, at[0], static_cast<std::uint32_t>(*rect[1].as_f64() + *rect[3].as_f64() - 2));
  };
  EXPECT_NE(under(after, keyed(tree, "misheard")), under(before, keyed(tree, "misheard"))) << "toffee is selected";
  EXPECT_EQ(under(after, keyed(tree, "heard")), under(before, keyed(tree, "heard"))) << "coffee is not";
}

}  // namespace
}  // namespace talvo::main::playground_text
