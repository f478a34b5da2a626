// A log that sticks to its end, in a window on a real X server (Xvfb): a click on a
// button whose handler asks for an animated offset at the log's top lets go of the end,
// and the log glides to its first line without ever turning back to its end.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

constexpr int kLines = 20;
constexpr float kLineHeight = 30;
// The log's place in the window: below the button, 8..188 across, 40..140 down.
constexpr int kLogLeft = 8, kLogTop = 40, kLogHeight = 100;

// The first line is red, the last green, the others blue.
el::Color line_colour(int i) {
  if (i == 0) return {1, 0, 0, 1};
  if (i == kLines - 1) return {0, 1, 0, 1};
  return {0, 0, 1, 1};
}

// app (padding 8, gap 8): a button "top" (180 x 24) whose press asks for the log's top,
// animated; a log 180 x 100 that sticks to its end, of twenty lines of 30.
el::El pinned_log_view(el::StateRef) {
  el::El log = el::El::column().key("log").size(180, kLogHeight).scroll(el::ScrollKind::StickToEnd);
  for (int i = 0; i < kLines; ++i) {
    log = std::move(log).child(
        el::El().key("line" + std::to_string(i)).size(180, kLineHeight).flex_shrink(0).background(line_colour(i)));
  }
  el::El top = el::El().key("top").label("Top").size(180, 24).background({0.5f, 0.5f, 0.5f, 1}).on_press(
      [](TestState& s, el::Tx& tx) {
        s.heard.push_back("top");
        tx.scroll_to_key({.key = "log", .y = 0, .animate = true, .spring = {.duration = 0.32f, .bounce = 0}});
      });
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(std::move(top))
      .child(std::move(log));
}

WindowSpec pinned_log_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo pinned log";
  spec.size = Points{200, 150};
  return spec;
}

// The colour the window shows at a window point: 'r', 'g', 'b', or '?' for another.
char shown_at(const pixels::RgbaImage& shown, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * shown.width + static_cast<std::size_t>(x)) * 4;
  const int r = shown.pixels[at], g = shown.pixels[at + 1], b = shown.pixels[at + 2];
  if (r > 200 && g < 60 && b < 60) return 'r';
  if (g > 200 && r < 60 && b < 60) return 'g';
  if (b > 200 && r < 60 && g < 60) return 'b';
  return '?';
}

struct PinnedLog {
  WindowRun run{pinned_log_spec(), pinned_log_view};
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  const commit::scroll_requests::ContainerScroll* log() {
    window_state::WindowState& rt = run.state();
    for (const commit::FlatNode& n : rt.nodes) {
      if (n.key == "log" && rt.key_state.scroll_state) return rt.key_state.scroll_state(n.id);
    }
    return nullptr;
  }
  // Whether the log still moves by itself.
  bool log_moving() {
    const auto* s = log();
    return s && (s->y.target || s->y.velocity || s->animating);
  }
  // The colours at the log's top and bottom lines as the X server shows the window.
  std::pair<char, char> top_and_bottom() {
    const pixels::RgbaImage shown = testing::screenshot(*run.host()->window());
    return {shown_at(shown, kLogLeft + 90, kLogTop + 10), shown_at(shown, kLogLeft + 90, kLogTop + kLogHeight - 10)};
  }
  void click_at(int x, int y) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input.sync();
    ASSERT_TRUE(run.until([&] { return run.state().input.pointer.pos.y == static_cast<float>(y); }));
    input.button(1, true);
    input.button(1, false);
    input.sync();
  }
};

TEST(WindowPinnedLog, AnAnimatedOffsetToTheTopCarriesAPinnedLogThereWithoutTurningBack) {
  PinnedLog f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  ASSERT_NE(f.log(), nullptr);
  ASSERT_TRUE(f.log()->pinned);
  ASSERT_EQ(f.log()->y.offset, 500.0);
  EXPECT_EQ(f.top_and_bottom(), std::make_pair('b', 'g')) << "the log opens at its last line";

  f.click_at(90, 20);
  const std::vector<std::string>& heard = f.run.state().state_ref().as<TestState>().heard;
  // Every turn of the loop samples the log's offset: once the request has started the
  // glide, it only ever falls.
  std::vector<double> offsets;
  ASSERT_TRUE(f.run.until([&] {
    if (!heard.empty()) offsets.push_back(f.log()->y.offset);
    return !heard.empty() && f.run.host()->idle() && !f.log_moving();
  }));
  ASSERT_FALSE(offsets.empty());
  for (std::size_t i = 1; i < offsets.size(); ++i) {
    if (offsets[i - 1] < 500.0) {
      EXPECT_LE(offsets[i], offsets[i - 1]) << "turned back at sample " << i;
    }
  }
  EXPECT_EQ(f.log()->y.offset, 0.0);
  EXPECT_FALSE(f.log()->pinned);
  EXPECT_EQ(f.top_and_bottom(), std::make_pair('r', 'b')) << "the log shows its first line at its top";
}

}  // namespace
}  // namespace kelp::windows
