// The pill's context menu in the talvo program on a headless sway, driven by
// a pointer of the test's own and read back from the output: a right click on
// the pill shows its menu over it, and choosing "Quit" there ends Talvo.
#include <linux/input-event-codes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "base/testing/data_home.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"
#include "kelp_kit/menus/menu_look.h"
#include "main/testing/pill_output.h"
#include "main/testing/run_talvo.h"
#include "main_window/look.h"

namespace talvo::main {
namespace {

using kelp::platform::wayland::testing::HeadlessSway;
using kelp::platform::wayland::testing::Rgb;
using kelp::platform::wayland::testing::Screenshot;
using namespace std::chrono_literals;

using testing::close_to;
using testing::kPillHeight;
using testing::kPillLeft;
using testing::kPillTop;
using testing::kPillWidth;

struct ShownBox {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;  // output pixels, inclusive
  bool empty() const { return x1 < x0; }
  int count = 0;
};

// A part of the output, in output pixels.
struct OutputArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Where the screenshot `s` of `area` shows pixels that `wanted` picks, in output coordinates:
// the rows that hold at least `row_least` of them, and between the edges most of those rows
// have (a row may also pick a few pixels of something else beside them).
ShownBox rows_showing(const Screenshot& s, const OutputArea& area, const std::function<bool(const Rgb&)>& wanted, int row_least) {
  ShownBox b;
  std::vector<int> firsts, lasts;
  for (int y = 0; y < s.height; ++y) {
    int picked = 0, first = -1, last = -1;
    for (int x = 0; x < s.width; ++x) {
      if (!wanted(s.at(x, y))) continue;
      ++picked;
      if (first < 0) first = x;
      last = x;
    }
    if (picked < row_least) continue;
    firsts.push_back(area.x + first);
    lasts.push_back(area.x + last);
    b.y0 = std::min(b.y0, area.y + y);
    b.y1 = std::max(b.y1, area.y + y);
    b.count += picked;
  }
  if (firsts.empty()) return b;
  std::ranges::sort(firsts);
  std::ranges::sort(lasts);
  b.x0 = firsts[firsts.size() / 2];
  b.x1 = lasts[lasts.size() / 2];
  return b;
}

// Polls `area` of the output until it holds still (two screenshots in a row alike) showing rows
// of at least `row_least` pixels that `wanted` picks: where they are, or an empty box after `limit`.
ShownBox settled_showing(const HeadlessSway& sway, const OutputArea& area, const std::function<bool(const Rgb&)>& wanted, int row_least,
             std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::optional<Screenshot> last;
  while (std::chrono::steady_clock::now() < deadline) {
    std::optional<Screenshot> s = sway.capture(area.x, area.y, area.width, area.height);
    if (s && last && s->pixels == last->pixels) {
      if (const ShownBox b = rows_showing(*s, area, wanted, row_least); !b.empty()) return b;
    }
    last = std::move(s);
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

TEST(PillMenu, ARightClickOnThePillShowsQuitAndChoosingItEndsTalvo) {
  base::testing::DataHome home;
  HeadlessSway sway;
  sway.use();
  // The seat has its pointer before Talvo starts, so the pill hears it from its first frame.
  kelp::platform::wayland::testing::VirtualPointer pointer(sway.display());
  testing::TalvoProcess app({}, {{"DISPLAY", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt},
                                 {"TALVO_API_URL", "http://127.0.0.1:9"}, {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                 {"TALVO_CLERK_CLIENT_ID", "talvo-test"}});
  // The capsule, centred in the overlay's bottom band (the 32 points above its 8-point margin):
  // its dark fill, between the top and the bottom of its gradient.
  const OutputArea band{.x = kPillLeft, .y = kPillTop + kPillHeight - 40, .width = kPillWidth, .height = 32};
  const ShownBox capsule =
      settled_showing(sway, band, [](const Rgb& p) { return close_to(p, {0x24, 0x1F, 0x2D}, 10); }, 20, 150s);
  ASSERT_FALSE(capsule.empty()) << "the pill shows";
  EXPECT_NEAR((capsule.x0 + capsule.x1) / 2, 400, 2);

  const auto click = [&](int x, int y, std::uint32_t button) {
    pointer.move_to(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 800, 600);
    pointer.button(button, true);
    pointer.button(button, false);
  };
  const int cx = capsule.x0 + 6, cy = (capsule.y0 + capsule.y1) / 2;
  click(cx, cy, BTN_RIGHT);
  // Off the overlay: no item is hovered, and the compositor's cursor is not in the screenshots.
  pointer.move_to(5, 5, 800, 600);
  const Rgb panel = testing::output_colour(kelp_kit::menu_look(main_window::kit_theme(true), true).panel_fill);
  // The panel's rows: wider than the capsule, in the panel's own colour (the bubble's is bluer by a few steps).
  const OutputArea overlay{.x = kPillLeft, .y = kPillTop, .width = kPillWidth, .height = kPillHeight};
  const ShownBox menu = settled_showing(sway, overlay, [&](const Rgb& p) { return close_to(p, panel, 1); }, 150, 60s);
  ASSERT_FALSE(menu.empty()) << "the menu shows";
  // At the pointer, inside the overlay: its left edge at the click, and above it, where it has room.
  EXPECT_NEAR(menu.x0, cx, 2);
  EXPECT_NEAR(menu.y1, cy, 3);
  EXPECT_GE(menu.y0, kPillTop);
  // Its one item's title, "Quit", is drawn in light text on the panel.
  const std::optional<Screenshot> shown = sway.capture(menu.x0, menu.y0, menu.x1 - menu.x0 + 1, menu.y1 - menu.y0 + 1);
  ASSERT_TRUE(shown.has_value());
  int light = 0;
  for (const Rgb& p : shown->pixels) light += testing::lightness(p) > 150 ? 1 : 0;
  EXPECT_GT(light, 20);

  click((menu.x0 + menu.x1) / 2, (menu.y0 + menu.y1) / 2, BTN_LEFT);
  const testing::ProcessResult ended = app.finish(60s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main
