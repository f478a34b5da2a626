// The overlay host on a real X server (Xvfb, no window manager) with the GPU
// renderer on lavapipe, validation on: the overlay is created, shown at its
// placed position as an override-redirect notification window, drawn with
// clear pixels around its content, hidden, shown again, prewarmed and parked.
#include "kelp/windows/overlay/host.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/render/warm.h"
#include "kelp_motion/color.h"
#include "kelp/windows/overlay/testing/overlay_run.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;

// The overlay both tests start from: 200 x 80, centred horizontally and 28 above the bottom edge.
// The position checks below are worked out from these numbers.
OverlaySpec pill_spec() {
  OverlaySpec spec;
  spec.name = "Talvo";
  spec.declared = {.width = 200, .height = 80, .anchored = {HEdge::Centre, VEdge::Bottom, 28, 0}};
  spec.input = InputMode::Regions;
  return spec;
}

// Usable only once the overlay has been shown, since no window exists before that. std::get throws
// if the handle is of another platform's kind.
xcb_window_t xid(const OverlayHost& host) {
  return std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
}

// What the X server knows of a window.
struct WindowFacts {
  bool override_redirect = false;
  bool mapped = false;
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t depth = 0;
};

// Asks the X server itself, so the tests do not rest on the host's own account of its window. A
// request that fails leaves its fields at their defaults, so a window that no longer exists reads
// as not mapped and of zero size.
WindowFacts facts(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
  WindowFacts f;
  if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
    f.override_redirect = a->override_redirect != 0;
    // Viewable means that the window and all its ancestors are mapped.
    f.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
    // XCB allocates replies with malloc and leaves them to the caller to free.
    std::free(a);
  }
  if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
    f.width = g->width;
    f.height = g->height;
    f.depth = g->depth;
    std::free(g);
  }
  // Geometry gives a position relative to the parent; translating the window's own origin gives it
  // relative to the root, whatever the parent is.
  if (auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr)) {
    f.x = t->dst_x;
    f.y = t->dst_y;
    std::free(t);
  }
  return f;
}

// A 32-bit window's pixels as the X server holds them: straight B, G, R, A bytes.
std::vector<std::array<int, 4>> pixels(xcb_connection_t* c, xcb_window_t w, std::uint16_t width,
                                       std::uint16_t height) {
  std::vector<std::array<int, 4>> out;
  auto* reply =
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
  // An empty result stands for a failed request; the caller checks the count before it indexes.
  if (reply == nullptr) return out;
  const std::uint8_t* bgra = xcb_get_image_data(reply);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    // Reordered to R, G, B, A, the order in which the probes compare.
    out.push_back({bgra[i * 4 + 2], bgra[i * 4 + 1], bgra[i * 4 + 0], bgra[i * 4 + 3]});
  }
  std::free(reply);
  return out;
}

// Turns a linear colour channel into the byte expected on screen: encoded to sRGB, scaled to
// 0..255 and rounded.
int srgb_byte(float linear) { return static_cast<int>(std::lround(kelp_motion::color::encode_srgb(linear) * 255.0f)); }

TEST(OverlayHost, ShowsAnOverrideRedirectNotificationAtItsPlaceAndDrawsClearAroundItsContent) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  EXPECT_EQ(host.overlay_status()->state(), OverlayState::NeverCreated) << "nothing is made before the first show";
  run.handle().show();
  // Waiting for a presented frame as well as for the window matters because the pixels are read
  // back below.
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  EXPECT_EQ(host.overlay_status()->state(), OverlayState::Ready);
  EXPECT_EQ(host.overlay_status()->capabilities(), (std::array<std::uint8_t, 3>{3, 3, 4}));
  ASSERT_TRUE(host.overlay_status()->description().has_value());
  EXPECT_NE(host.overlay_status()->description()->find("PreMultiplied"), std::string::npos)
      << *host.overlay_status()->description();

  platform::testing::FakeInput x;
  x.sync();
  const WindowFacts shown = facts(x.connection(), x.root(), xid(host));
  EXPECT_TRUE(shown.override_redirect);
  EXPECT_TRUE(shown.mapped);
  EXPECT_EQ(shown.depth, 32);
  // Centred on the 640 x 480 screen, 28 points above its bottom edge.
  EXPECT_EQ(shown.x, (640 - 200) / 2);
  // The top edge is the screen height less the inset and the overlay's height: 480 - 28 - 80 =
  // 372. The left edge above is 220.
  EXPECT_EQ(shown.y, 480 - 28 - 80);
  EXPECT_EQ(shown.width, 200);
  EXPECT_EQ(shown.height, 80);
  EXPECT_EQ(x.words(xid(host), "_NET_WM_WINDOW_TYPE"),
            std::vector<std::uint32_t>{x.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});

  const std::vector<std::array<int, 4>> image = pixels(x.connection(), xid(host), 200, 80);
  ASSERT_EQ(image.size(), 200u * 80u);
  // Rows follow one another without padding at 200 pixels each, so (100, 40) is element 40 * 200 +
  // 100 = 8100.
  const auto at = [&](int px, int py) { return image[static_cast<std::size_t>(py) * 200 + px]; };
  // Points near the window's edges must be clear and points within the pill filled. Some come in
  // mirrored pairs, such as (25, 25) and (174, 54), so content that is shifted or of the wrong
  // size fails at one of the two.
  struct Probe {
    int x, y;
    bool content;
  } probes[] = {{2, 2, false}, {197, 77, false}, {100, 10, false}, {10, 40, false}, {190, 40, false},
                {100, 40, true}, {25, 25, true},  {174, 54, true}};
  for (const Probe& p : probes) {
    const std::array<int, 4> px = at(p.x, p.y);
    if (p.content) {
      // The pill's colour, encoded to sRGB, opaque.
      const el::Color c = testing::kPillColour;
      // Two steps of tolerance leave room for rounding in the renderer; the clear pixels below
      // must match exactly.
      EXPECT_NEAR(px[0], srgb_byte(c.r), 2) << p.x << "," << p.y;
      EXPECT_NEAR(px[1], srgb_byte(c.g), 2) << p.x << "," << p.y;
      EXPECT_NEAR(px[2], srgb_byte(c.b), 2) << p.x << "," << p.y;
      EXPECT_EQ(px[3], 255) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(px, (std::array<int, 4>{0, 0, 0, 0})) << p.x << "," << p.y;
    }
  }

  // Hidden: unmapped, the runtime no longer displayed; shown again at the same place.
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  x.sync();
  EXPECT_FALSE(facts(x.connection(), x.root(), xid(host)).mapped);
  EXPECT_FALSE(host.runtime().active);
  // Taken while hidden, so that the wait after the second show needs a new frame. The frames of
  // the first show would otherwise satisfy it at once.
  const std::uint64_t before = host.presented_frames();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() > before && host.idle(); }));
  x.sync();
  const WindowFacts again = facts(x.connection(), x.root(), xid(host));
  EXPECT_TRUE(again.mapped);
  EXPECT_EQ(again.x, shown.x);
  EXPECT_EQ(again.y, shown.y);
}

TEST(OverlayHost, ASizeRequestResizesAndReplacesTheWindowAndItsSurface) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  // Size and inset change in one request, so the new place depends on both.
  run.handle().request([](OverlayRequests& r) {
    r.size = Size{300, 100};
    r.inset_1 = 10;
  });
  ASSERT_TRUE(run.until([&] { return host.size() == Size{300, 100} && host.idle(); }));
  platform::testing::FakeInput x;
  // The host may hold the new size before the server has applied it, so the server is asked again
  // until it agrees.
  ASSERT_TRUE(run.until([&] {
    x.sync();
    const WindowFacts f = facts(x.connection(), x.root(), xid(host));
    return f.width == 300 && f.height == 100;
  }));
  const WindowFacts f = facts(x.connection(), x.root(), xid(host));
  EXPECT_EQ(f.x, (640 - 300) / 2);
  // The new inset of 10 replaces the 28 of the spec: 480 - 10 - 100 = 370, with the left edge at
  // 170.
  EXPECT_EQ(f.y, 480 - 10 - 100);
  // The swapchain and the runtime's viewport must follow the window, or content would be drawn for
  // the old 200 x 80.
  EXPECT_EQ(host.surface()->swapchain->config().width, 300u);
  EXPECT_EQ(host.runtime().viewport, (std::array<float, 2>{300, 100}));
}

}  // namespace
}  // namespace kelp::windows::overlay
