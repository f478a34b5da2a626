// The overlay's motion toward a size its runtime asked for, on a real X
// server (an override-redirect window) and on headless sway (a layer
// surface): a handler's request moves the overlay on its spring through
// sizes in between, or at once without one, keeping its anchor at the
// bottom of the screen; an overlay that fits its content follows its
// height. The X server's geometry of the window, and sway's screen, are
// the answers.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::overlay::resize_test {
namespace {

using testing::OverlayRun;

// Where the X server has the overlay's window, in root pixels.
struct Geometry {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  bool operator==(const Geometry&) const = default;
};

std::optional<Geometry> server_geometry(platform::testing::FakeInput& x, xcb_window_t window) {
  xcb_connection_t* c = x.connection();
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (g == nullptr) return std::nullopt;
  Geometry out{.width = g->width, .height = g->height};
  std::free(g);
  if (auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, x.root(), 0, 0), nullptr)) {
    out.x = t->dst_x;
    out.y = t->dst_y;
    std::free(t);
  }
  return out;
}

// A spring slow enough that frames under any load land on its way.
runtime::MotionOverride slow_spring() { return {.spring = runtime::SpringSpec{1.5f, 0.0f}}; }

// The pill of the test overlay, which asks for a 300 x 100 overlay when pressed.
runtime::RootView asking_view(bool animate) {
  return [animate](el::StateRef) {
    el::El pill = el::El::column().key("pill").size(160, 40).background(testing::kPillColour);
    pill.handlers_mut().on_press = decltype(el::Handlers::on_press)([animate](const el::HandlerStates&, el::Tx& tx) {
      tx.resize_window(300, 100, animate);
      tx.motion = slow_spring();
    });
    return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(pill));
  };
}

// Rows of 20 points, one more than the lines the overlay's state heard.
el::El rows_view(el::StateRef state) {
  el::El column = el::El::column().key("rows");
  for (std::size_t i = 0; i <= state.as<windows::testing::TestState>().heard.size(); ++i)
    column = std::move(column).child(el::El().key("row" + std::to_string(i)).size(200, 20).background({0, 0, 1, 1}));
  return column;
}

OverlaySpec spec_with(runtime::RootView view, bool fit) {
  OverlaySpec spec = testing::pill_spec();
  spec.make_runtime = [view = std::move(view), fit](Size size, float scale) {
    auto rt = windows::testing::recording_runtime({size.width, size.height}, scale,
                                                  std::make_shared<std::vector<runtime::EventKind>>(), view);
    if (fit) runtime::fit_height_to_content(*rt);
    return rt;
  };
  return spec;
}

// The overlay centred on the 640 x 480 screen, 28 points above its bottom edge.
Geometry anchored(std::uint32_t width, std::uint32_t height) {
  return {.x = static_cast<std::int32_t>(640 - width) / 2,
          .y = static_cast<std::int32_t>(480 - 28 - height),
          .width = width,
          .height = height};
}

// Every geometry the server gave the overlay's window, in order, until it
// holds `to` and the overlay has drawn a frame of that size.
std::vector<Geometry> geometries_until(OverlayRun& run, Geometry to) {
  OverlayHost& host = run.host();
  EXPECT_TRUE(run.until([&] { return host.shown() && host.window() != nullptr; }));
  if (host.window() == nullptr) return {};
  const xcb_window_t window = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  platform::testing::FakeInput x;
  std::vector<Geometry> seen;
  const bool reached = run.until([&] {
    x.sync();
    const std::optional<Geometry> now = server_geometry(x, window);
    if (now && (seen.empty() || seen.back() != *now)) seen.push_back(*now);
    return now == to && !host.resizing() && host.idle() &&
           host.runtime().viewport == std::array<float, 2>{float(to.width), float(to.height)} &&
           host.surface()->swapchain->config().width == to.width &&
           host.surface()->swapchain->config().height == to.height;
  });
  EXPECT_TRUE(reached) << "last " << (seen.empty() ? 0 : seen.back().width) << "x"
                       << (seen.empty() ? 0 : seen.back().height);
  return seen;
}

// Geometries on the way: strictly between on both axes, each anchored as the
// overlay is (a bottom edge that does not move).
std::size_t between(const std::vector<Geometry>& seen, Geometry from, Geometry to) {
  std::size_t n = 0;
  for (const Geometry& g : seen) {
    EXPECT_EQ(g, anchored(g.width, g.height)) << g.width << "x" << g.height;
    n += g.width > from.width && g.width < to.width && g.height > from.height && g.height < to.height;
  }
  return n;
}

TEST(OverlayResizeMotion, AHandlersRequestMovesTheOverlayOnItsSpringOrAtOnce) {
  const struct Case {
    const char* name;
    bool animate;
  } cases[] = {{"animated", true}, {"at once", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlayRun run(spec_with(asking_view(c.animate), false));
    ASSERT_EQ(run.failure(), "");
    OverlayHost& host = run.host();
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
    // A press on the pill, as a user's.
    platform::testing::FakeInput x;
    const Geometry from = anchored(200, 80);
    x.move_to(static_cast<std::int16_t>(from.x + 100), static_cast<std::int16_t>(from.y + 40));
    x.button(1, true);
    x.button(1, false);
    x.sync();
    const std::vector<Geometry> seen = geometries_until(run, anchored(300, 100));
    const std::size_t on_the_way = between(seen, from, anchored(300, 100));
    if (c.animate) {
      EXPECT_GE(on_the_way, 3u);
    } else {
      EXPECT_EQ(on_the_way, 0u);
    }
  }
}

TEST(OverlayResizeMotion, AnOverlayThatFitsItsContentFollowsItsHeight) {
  OverlayRun run(spec_with(rows_view, true));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  // The first commit fits the overlay at once: one row.
  geometries_until(run, anchored(200, 20));
  run.handle().send([](const el::HandlerStates& states, runtime::Tx&) {
    std::vector<std::string>& heard = states.get<windows::testing::TestState>().heard;
    heard.insert(heard.end(), {"a", "b", "c", "d"});
    return true;
  });
  const std::vector<Geometry> seen = geometries_until(run, anchored(200, 100));
  std::size_t on_the_way = 0;
  for (const Geometry& g : seen) {
    EXPECT_EQ(g, anchored(200, g.height)) << g.height;
    on_the_way += g.height > 20 && g.height < 100;
  }
  EXPECT_GE(on_the_way, 1u);
  EXPECT_TRUE(host.shown());
}

TEST(OverlayResizeMotion, OnSwayTheLayerSurfaceTakesTheHeightItsContentFits) {
  OverlayRun run(spec_with(rows_view, true), testing::Desktop::Sway);
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  const auto blue_at = [&](int x, int y) {
    const std::optional<platform::wayland::testing::Rgb> p = run.sway().pixel(x, y);
    return p && p->r <= 2 && p->g <= 2 && p->b >= 253;
  };
  const auto settled = [&](Size size) {
    return host.shown() && host.size() == size && !host.resizing() && host.idle();
  };
  run.handle().show();
  // One row: the surface sits 28 points above the bottom of sway's 800 x 600
  // output, centred (x 300..500, y 552..572).
  ASSERT_TRUE(run.until([&] { return settled({200, 20}) && blue_at(400, 562); }));
  EXPECT_FALSE(blue_at(400, 540));
  run.handle().send([](const el::HandlerStates& states, runtime::Tx&) {
    std::vector<std::string>& heard = states.get<windows::testing::TestState>().heard;
    heard.insert(heard.end(), {"a", "b", "c", "d"});
    return true;
  });
  // Five rows: the surface grows upwards to y 472, its bottom edge in place.
  ASSERT_TRUE(run.until([&] { return settled({200, 100}) && blue_at(400, 476); }));
  EXPECT_TRUE(blue_at(400, 568));
  EXPECT_FALSE(blue_at(400, 466));
  EXPECT_FALSE(blue_at(296, 520));
}

}  // namespace
}  // namespace kelp::windows::overlay::resize_test
