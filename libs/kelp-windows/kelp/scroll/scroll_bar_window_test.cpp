// The kit's scroll bar in a real window on a private X server (Xvfb), read back
// as the window's pixels: the window's scroll-bar mode decides whether a bar is
// drawn while nothing scrolls, and a bar that hides shows on a wheel notch sent
// through XTest and fades again once scrolling stops.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/el.h"
#include "kelp/el/scroll_bar_context.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

// app (padding 8): the kit's bar over a list of 180 x 100 points (8..188, 8..108)
// holding 800 points of light rows; the bar's track lies over the list's right
// edge, x 174..188, its thumb at the top while the list is not scrolled.
el::El bar_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  el::El rows = el::El::column().key("rows");
  for (int i = 0; i < 20; ++i) {
    rows = std::move(rows).child(el::El().key("row" + std::to_string(i)).size(180, 40).background({0.85f, 0.9f, 1, 1}));
  }
  el::El list = el::El::column().size(180, 100).scroll(el::ScrollKind::Plain).child(std::move(rows));
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(
      kelp_kit::ScrollBar::view(theme, "area", "list", std::move(list)));
}

WindowSpec bar_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo scroll bar";
  spec.size = Points{220, 130};
  spec.min_size = Points{100, 80};
  return spec;
}

struct BarWindow {
  BarWindow(el::ScrollBarMode mode, bool hides_when_automatic)
      : run(bar_spec(), bar_view, testing::Desktop::own_x_server, [=](runtime::Runtime& rt) {
          rt.scroll_bar_mode = mode;
          rt.scroll_bars_hide_when_automatic = hides_when_automatic;
        }) {}
  WindowRun run;
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  window_state::WindowState& rt() { return run.state(); }
  std::optional<double> list_offset() {
    for (const commit::FlatNode& n : rt().nodes) {
      if (n.key == "list" && rt().key_state.scroll_state) {
        if (const auto* s = rt().key_state.scroll_state(n.id)) return s->y.offset;
      }
    }
    return std::nullopt;
  }
  // Whether the window shows the thumb: some pixel of the track's top differs from
  // the row beside the track on the same line. None before the list is drawn.
  std::optional<bool> bar_drawn() {
    const pixels::RgbaImage image = testing::screenshot(*run.host()->window());
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(std::size_t{y} * image.width + x) * 4]; };
    if (image.pixels.empty() || (at(100, 12)[0] == 255 && at(100, 12)[2] == 255)) return std::nullopt;  // still white
    for (std::uint32_t y = 10; y < 24; ++y) {
      for (std::uint32_t x = 174; x < 188; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          if (std::abs(at(x, y)[ch] - at(100, y)[ch]) > 8) return true;
        }
      }
    }
    return false;
  }
  void wheel_down_over_list() {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 50));
    input.sync();
    input.button(5, true);
    input.button(5, false);
    input.sync();
  }
};

TEST(WindowScrollBar, TheWindowsModeDecidesWhetherABarIsDrawnWhileNothingScrolls) {
  struct Case {
    const char* name;
    el::ScrollBarMode mode;
    bool hides_when_automatic;
    bool drawn;
  };
  for (const Case& c : std::vector<Case>{{"always", el::ScrollBarMode::Always, true, true},
                                         {"when scrolling", el::ScrollBarMode::WhenScrolling, true, false},
                                         {"automatic, hiding", el::ScrollBarMode::Automatic, true, false},
                                         {"automatic, kept", el::ScrollBarMode::Automatic, false, true}}) {
    BarWindow w(c.mode, c.hides_when_automatic);
    ASSERT_TRUE(w.ready()) << c.name << ": " << w.run.failure();
    ASSERT_TRUE(w.run.until([&] { return w.bar_drawn().has_value() && w.run.host()->idle(); })) << c.name;
    EXPECT_EQ(w.bar_drawn(), std::optional(c.drawn)) << c.name;
  }
}

TEST(WindowScrollBar, AHidingBarShowsOnAWheelNotchAndFadesOnceScrollingStops) {
  BarWindow w(el::ScrollBarMode::WhenScrolling, true);
  ASSERT_TRUE(w.ready()) << w.run.failure();
  ASSERT_TRUE(w.run.until([&] { return w.bar_drawn() == std::optional(false); }));
  w.wheel_down_over_list();
  ASSERT_TRUE(w.run.until([&] { return w.list_offset() > std::optional(0.0); }));
  EXPECT_TRUE(w.run.until([&] { return w.bar_drawn() == std::optional(true); })) << "a scroll shows the bar";
  // Nothing scrolls any more: after its idle delay the bar fades out.
  EXPECT_TRUE(w.run.until([&] { return w.bar_drawn() == std::optional(false) && w.run.host()->idle(); }));
}

}  // namespace
}  // namespace kelp::windows
