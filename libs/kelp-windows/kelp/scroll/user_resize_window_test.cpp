// A window resized under an anchoring list, on a private X server (Xvfb): the
// rows above the list's top row wrap their chips at the window's width, so a
// narrower window makes them taller. A size the window asked for itself, and a
// user's resize that keeps the height, leave the top row where it was drawn; a
// user's resize that changes the height drops the anchor, and the rows above
// push the top row down.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

// app (8 points of padding) holds a list as wide as the window and 150 high;
// rows 0 to 2 wrap ten chips of 40 x 20 (two lines in a 220-point window,
// four in a 140-point one), rows 3 to 19 are 40 high.
el::El wrapping_rows_view(el::StateRef) {
  el::El rows = el::El::column().key("rows").width_percent(1.0f);
  for (int i = 0; i < 20; ++i) {
    el::El row = el::El::column().key("row" + std::to_string(i)).width_percent(1.0f);
    if (i < 3) {
      row = std::move(row).direction(el::FlexDirection::Row).flex_wrap(el::FlexWrap::Wrap);
      for (int chip = 0; chip < 10; ++chip) {
        row = std::move(row).child(
            el::El().key("chip" + std::to_string(chip)).size(40, 20).background({0.9f, 0.5f, 0.1f, 1}));
      }
    } else {
      row = std::move(row).height(40).background({0.2f, 0.02f * static_cast<float>(i), 0.6f, 1});
    }
    rows = std::move(rows).child(std::move(row));
  }
  return el::El::column()
      .key("app")
      .padding(8)
      .background({1, 1, 1, 1})
      .child(el::El::column()
                 .key("list")
                 .width_percent(1.0f)
                 .height(150)
                 .scroll(el::ScrollKind::Plain)
                 .scroll_anchoring(true)
                 .child(std::move(rows)));
}

WindowSpec resizable_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo user resize";
  spec.size = Points{220, 170};
  spec.min_size = Points{100, 80};
  return spec;
}

struct ResizedWindow {
  WindowRun run{resizable_spec(), wrapping_rows_view};
  platform::testing::FakeInput input;

  window_state::WindowState& rt() { return run.state(); }
  std::optional<double> list_offset() {
    for (const commit::FlatNode& n : rt().nodes) {
      if (!n.key_path.ends_with("list") || !rt().key_state.scroll_state) continue;
      if (const auto* s = rt().key_state.scroll_state(n.id)) return s->y.offset;
    }
    return std::nullopt;
  }
  // Where the last paint drew the element's top, in window points.
  std::optional<float> drawn_top(std::string_view key) {
    const window_state::PaintedInput& painted = rt().input.painted;
    for (const commit::FlatNode& n : rt().nodes) {
      if (!n.key_path.ends_with(key)) continue;
      const auto at = painted.index.find(n.id);
      if (at == painted.index.end() || at->second >= painted.visual.size()) return std::nullopt;
      return painted.visual[at->second].y;
    }
    return std::nullopt;
  }
  // Four wheel notches down over the list: 160 points, so row4 is at its top.
  void scroll_to_row4() {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 60));
    input.sync();
    ASSERT_TRUE(run.until([&] { return rt().input.pointer.pos.y == 60.0f; }));
    for (int notch = 0; notch < 4; ++notch) {
      input.button(5, true);
      input.button(5, false);
    }
    input.sync();
    ASSERT_TRUE(run.until([&] { return list_offset() == std::optional<double>(160.0); }));
    ASSERT_TRUE(run.until([&] { return drawn_top("row4") == std::optional<float>(8.0f); }));
  }
  // A resize the window manager makes: a configure request from another client.
  void resize_from_outside(std::uint32_t width, std::uint32_t height) {
    const auto handle = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle());
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr),
                                                                           xcb_disconnect);
    const std::uint32_t size[] = {width, height};
    xcb_configure_window(c.get(), handle.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // The geometry read back once the server has carried the request out.
    const std::unique_ptr<xcb_get_geometry_reply_t, void (*)(void*)> geometry(
        xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), handle.window), nullptr), std::free);
    ASSERT_NE(geometry, nullptr);
    ASSERT_EQ(geometry->width, width);
    ASSERT_EQ(geometry->height, height);
  }
};

TEST(WindowUserResize, AUsersHeightChangeDropsTheListsAnchor) {
  struct Case {
    const char* name;
    bool asked_by_the_window;
    Points size;
    float row4_top;  // where row4 is drawn once the rows above have wrapped again
  };
  const std::vector<Case> cases{
      {"a size the window asked for keeps the anchor", true, {140, 200}, 8},
      {"one it asked for that lands half a point off keeps it too", true, {140.5f, 200}, 8},
      {"a user's resize of the width alone keeps the anchor", false, {140, 170}, 8},
      {"a user's resize of the height drops the anchor", false, {140, 200}, 128},
  };
  for (const Case& c : cases) {
    ResizedWindow w;
    ASSERT_EQ(w.run.failure(), "") << c.name;
    ASSERT_TRUE(w.run.until([&] { return w.run.host() && w.run.host()->launched() && w.run.host()->idle(); }))
        << c.name;
    w.scroll_to_row4();
    WindowHost& host = *w.run.host();
    if (c.asked_by_the_window) {
      host.request_size({.size = c.size});
      host.apply_size_request();
    } else {
      w.resize_from_outside(static_cast<std::uint32_t>(c.size.width), static_cast<std::uint32_t>(c.size.height));
    }
    ASSERT_TRUE(w.run.until([&] {
      // Whole pixels at scale 1: a half point lands on one side or the other.
      return std::fabs(w.rt().viewport[0] - c.size.width) <= 0.5f &&
             std::fabs(w.rt().viewport[1] - c.size.height) <= 0.5f && host.idle();
    })) << c.name << ": " << w.rt().viewport[0] << " x " << w.rt().viewport[1];
    // The three wrapping rows above are 80 high each now (40 before).
    ASSERT_TRUE(w.run.until([&] {
      const std::optional<float> row1 = w.drawn_top("row1");
      const std::optional<float> row2 = w.drawn_top("row2");
      return row1 && row2 && *row2 - *row1 == 80.0f && host.idle();
    })) << c.name;
    EXPECT_EQ(w.drawn_top("row4"), std::optional<float>(c.row4_top)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
