// Layer-shell overlays under headless sway: the compositor configures the
// surface at the overlay's size and shows it where its anchors put it; the
// input region is sent only when it changes.
#include "kelp/windows/overlay/layer_shell.h"

#include <gtest/gtest.h>
#include <wayland-client.h>

#include <chrono>
#include <optional>

#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/solid_buffer.h"

namespace kelp::windows::overlay {
namespace {

namespace wt = platform::wayland::testing;

TEST(LayerInputRegion, RectanglesGoOutwardToWholePointsAndModesPickTheRegion) {
  // Each rectangle is left, top, right, bottom. The low edges round down and the high ones up:
  // -3.5 to 2 becomes x -4, width 6, and 4 to 9.01 becomes y 4, height 6. The second has equal
  // left and right edges, so it is empty and must be dropped.
  const std::vector<PointRect> rects{{0.5f, 0.5f, 10.2f, 10.2f}, {20, 20, 20, 30}, {-3.5f, 4, 2, 9.01f}};
  struct Case {
    InputMode input;
    bool interactive;
    InputRegion region;
  } cases[] = {
      {InputMode::Regions, false, std::vector<RegionRect>{{0, 0, 11, 11}, {-4, 4, 6, 6}}},
      {InputMode::Whole, false, WholeSurface{}},
      {InputMode::Automatic, true, WholeSurface{}},
      {InputMode::Automatic, false, std::vector<RegionRect>{}},
      {InputMode::PassThrough, true, std::vector<RegionRect>{}},
  };
  for (const Case& c : cases) {
    // The mode's number marks the failing row; both Automatic rows print the same one and differ
    // only in the interactive flag.
    EXPECT_EQ(input_region(c.input, c.interactive, rects), c.region) << static_cast<int>(c.input);
  }
}

TEST(LayerSurface, TheCompositorPlacesThePillAtTheBottomCentreOfItsOutput) {
  wt::HeadlessSway sway;
  auto connection = platform::wayland::Connection::open(sway.display().c_str());
  ASSERT_TRUE(connection) << connection.error().full();
  wl_display* display = (*connection)->display();
  LayerSpec spec{.name = "Talvo",
                 .size = {200, 100},
                 .declared = {.width = 200, .height = 100, .anchored = {HEdge::Centre, VEdge::Bottom, 20, 0}},
                 .input = InputMode::Regions};
  auto layer = LayerSurface::create(display, spec);
  ASSERT_TRUE(layer) << layer.error().full();
  LayerSurface& s = **layer;
  EXPECT_TRUE(s.configured());
  EXPECT_EQ(s.configured_width(), 200u);
  EXPECT_EQ(s.configured_height(), 100u);

  // The same rectangles twice: one region request.
  const std::vector<PointRect> rects{{10, 10, 190, 90}};
  EXPECT_TRUE(s.set_input_region(rects));
  EXPECT_FALSE(s.set_input_region(rects));
  // The rectangles stay the same, but Whole turns the region from a list into WholeSurface, so the
  // next call has a change to send.
  s.set_input_mode(InputMode::Whole);
  EXPECT_TRUE(s.set_input_region(rects));

  // A layer surface may take a buffer only after its first configuration, which create() has
  // already waited for.
  wt::SolidBuffers buffers((*connection)->shm);
  const wt::Rgb red{220, 30, 40};
  buffers.paint(s.surface(), 200, 100, red);
  ASSERT_GE(wl_display_flush(display), 0);
  // Centred at the bottom of the 800 x 600 output, 20 above its edge: x 300..500, y 480..580.
  std::optional<wt::Rgb> inside, outside;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The compositor draws in its own time, so the pixels are sampled until the colour shows or a
  // minute passes. pump() serves the layer surface's own event queue, the round trip the
  // connection's default one.
  while (std::chrono::steady_clock::now() < give_up) {
    s.pump();
    ASSERT_GE(wl_display_roundtrip(display), 0);
    inside = sway.pixel(400, 530);
    // This point lies 10 left of the surface's left edge at 300, on the same row as the centre
    // sample, so a surface stretched over the output's full width would fail.
    outside = sway.pixel(290, 530);
    if (inside == red) break;
  }
  EXPECT_EQ(inside, red);
  EXPECT_NE(outside, red);
  EXPECT_FALSE(s.closed());
  EXPECT_EQ(sway.tree().find("Talvo"), std::string::npos) << "a layer surface is not a window";
}

TEST(LayerSurface, WithoutAWaylandDisplayNoSurfaceIsMade) {
  EXPECT_FALSE(LayerSurface::create(nullptr, LayerSpec{.name = "Talvo"}));
}

}  // namespace
}  // namespace kelp::windows::overlay
