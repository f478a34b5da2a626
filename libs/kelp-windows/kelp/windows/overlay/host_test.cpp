// The overlay host on a real X server (Xvfb, no window manager) and on
// headless sway with the GPU renderer on lavapipe, validation on: the overlay
// is created, shown at its placed position as an override-redirect
// notification window or a layer surface, drawn into its surface with clear
// pixels around its content (read back from the display server), hidden,
// shown again, prewarmed and parked.
#include "kelp/windows/overlay/host.h"

#include <gtest/gtest.h>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/x11/testing/desktop_program.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"
#include "kelp/popup/queue.h"
#include "kelp/render/warm.h"
#include "kelp/runtime/file_dialog_request.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/appearance_request.h"
#include "kelp/windows/overlay/layer_window.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/overlay/xwayland.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp_motion/color.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;
using testing::pill_spec;

xcb_window_t xid(const OverlayHost& host) {
  return std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
}

// The widths of the window's input rectangles as the X server holds them: the
// host's shape requests travel on its own connection, and test clicks on
// another could overtake them.
std::vector<int> input_widths(xcb_connection_t* c, xcb_window_t w) {
  const std::unique_ptr<xcb_shape_get_rectangles_reply_t, decltype(&std::free)> reply(
      xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT), nullptr), &std::free);
  std::vector<int> out;
  if (!reply) return out;
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply.get());
  for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i) out.push_back(r[i].width);
  return out;
}

// What the X server knows of a window.
struct WindowFacts {
  bool override_redirect = false;
  bool mapped = false;
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  std::uint8_t depth = 0;
};

WindowFacts facts(xcb_connection_t* c, xcb_window_t root, xcb_window_t w) {
  WindowFacts f;
  if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
    f.override_redirect = a->override_redirect != 0;
    f.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
  }
  if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
    f.width = g->width;
    f.height = g->height;
    f.depth = g->depth;
    std::free(g);
  }
  if (auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr)) {
    f.x = t->dst_x;
    f.y = t->dst_y;
    std::free(t);
  }
  return f;
}

int srgb_byte(float linear) { return static_cast<int>(std::lround(kelp_motion::color::encode_srgb(linear) * 255.0f)); }

// The test pill's colour as the screen shows it (0xRRGGBB).
std::uint32_t pill_rgb() {
  const el::Color c = testing::kPillColour;
  return static_cast<std::uint32_t>(srgb_byte(c.r) << 16 | srgb_byte(c.g) << 8 | srgb_byte(c.b));
}

// Colours within two steps of each other in every channel (the GPU rounds its blending).
bool near_rgb(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {0, 8, 16, 24}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
  }
  return true;
}

// One pixel of a window as the X server holds it: 0xAARRGGBB for a 32-bit window.
std::uint32_t held_pixel(xcb_connection_t* c, xcb_window_t w, std::int16_t x, std::int16_t y) {
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x, y, 1, 1, ~0u), nullptr), &std::free);
  if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel;
}

TEST(OverlayHost, ShowsAnOverrideRedirectNotificationAtItsPlaceAndDrawsIntoItsSurface) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  EXPECT_EQ(host.overlay_status()->state(), OverlayState::NeverCreated) << "nothing is made before the first show";
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  EXPECT_EQ(host.overlay_status()->state(), OverlayState::Ready);
  // The pill takes input in regions: its companion's pointer watcher runs.
  EXPECT_EQ(host.overlay_status()->capabilities(), (std::array<std::uint8_t, 3>{3, 3, 1}));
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
  EXPECT_EQ(shown.y, 480 - 28 - 80);
  EXPECT_EQ(shown.width, 200);
  EXPECT_EQ(shown.height, 80);
  EXPECT_EQ(x.words(xid(host), "_NET_WM_WINDOW_TYPE"),
            std::vector<std::uint32_t>{x.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});

  // What the window holds, read back from the X server: the pill's colour,
  // opaque, over its box (20, 20 to 180, 60), and nothing around it.
  ASSERT_TRUE(run.until([&] { return near_rgb(held_pixel(x.connection(), xid(host), 100, 40), 0xFF000000 | pill_rgb()); }))
      << std::hex << held_pixel(x.connection(), xid(host), 100, 40);
  for (const auto& [px, py] : {std::pair{21, 21}, {179, 59}, {60, 30}}) {
    EXPECT_TRUE(near_rgb(held_pixel(x.connection(), xid(host), px, py), 0xFF000000 | pill_rgb())) << px << "," << py;
  }
  for (const auto& [px, py] : {std::pair{2, 2}, {19, 40}, {100, 61}, {197, 77}}) {
    EXPECT_EQ(held_pixel(x.connection(), xid(host), px, py), 0u) << px << "," << py << " stays clear";
  }

  // Hidden: unmapped, the runtime no longer displayed; shown again at the same place.
  // The host's unmap travels on its own connection: the server carries it out
  // in its own time, so the test waits for the server to say so.
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  EXPECT_TRUE(run.until([&] { return !facts(x.connection(), x.root(), xid(host)).mapped; }));
  EXPECT_FALSE(host.runtime().active);
  const std::uint64_t before = host.presented_frames();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() > before && host.idle(); }));
  EXPECT_TRUE(run.until([&] { return facts(x.connection(), x.root(), xid(host)).mapped; }));
  const WindowFacts again = facts(x.connection(), x.root(), xid(host));
  EXPECT_EQ(again.x, shown.x);
  EXPECT_EQ(again.y, shown.y);
}

// The first output the server drives, and a second monitor (no output of its
// own, primary, 320 x 240, at the origin unless said otherwise) laid over the screen.
std::uint32_t driven_output(xcb_connection_t* c, xcb_window_t root) {
  const std::unique_ptr<xcb_randr_get_screen_resources_reply_t, decltype(&std::free)> res(
      xcb_randr_get_screen_resources_reply(c, xcb_randr_get_screen_resources(c, root), nullptr), &std::free);
  if (!res) return 0;
  const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_outputs(res.get());
  for (int i = 0; i < xcb_randr_get_screen_resources_outputs_length(res.get()); ++i) {
    const std::unique_ptr<xcb_randr_get_output_info_reply_t, decltype(&std::free)> info(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputs[i], res->config_timestamp), nullptr),
        &std::free);
    if (info && info->crtc != XCB_NONE) return outputs[i];
  }
  return 0;
}

void add_primary_monitor(xcb_connection_t* c, xcb_window_t root, std::int16_t at_x = 0, std::int16_t at_y = 0) {
  const std::string name = "SIDE";
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr), &std::free);
  ASSERT_TRUE(atom);
  xcb_randr_set_monitor_request_t request{.window = root};
  xcb_randr_monitor_info_t monitor{.name = atom->atom,
                                   .primary = 1,
                                   .automatic = 0,
                                   .nOutput = 0,
                                   .x = at_x,
                                   .y = at_y,
                                   .width = 320,
                                   .height = 240,
                                   .width_in_millimeters = 80,
                                   .height_in_millimeters = 60};
  // Sent by hand: the generated request miscounts the length of a monitor
  // without outputs. xcb writes the opcodes and the length itself and needs
  // two free parts before the request's own.
  iovec parts[4] = {{}, {}, {&request, sizeof request}, {&monitor, sizeof monitor}};
  const xcb_protocol_request_t protocol{.count = 2, .ext = &xcb_randr_id, .opcode = XCB_RANDR_SET_MONITOR, .isvoid = 1};
  const xcb_void_cookie_t sent{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
  ASSERT_EQ(xcb_request_check(c, sent), nullptr);
}

// A new monitor is announced to clients only by the next change of an output:
// the output becomes primary and then no longer is, each a change event.
void announce_outputs(xcb_connection_t* c, xcb_window_t root, std::uint32_t output) {
  ASSERT_EQ(xcb_request_check(c, xcb_randr_set_output_primary_checked(c, root, output)), nullptr);
  ASSERT_EQ(xcb_request_check(c, xcb_randr_set_output_primary_checked(c, root, XCB_NONE)), nullptr);
}

// Lays the primary monitor over the screen at (at_x, at_y), announces it through
// `output`, and waits until the overlay's loop knows both displays.
void add_primary_display(OverlayRun& run, platform::testing::FakeInput& x, std::uint32_t output, std::int16_t at_x = 0,
                         std::int16_t at_y = 0) {
  ASSERT_NO_FATAL_FAILURE(add_primary_monitor(x.connection(), x.root(), at_x, at_y));
  ASSERT_NO_FATAL_FAILURE(announce_outputs(x.connection(), x.root(), output));
  ASSERT_TRUE(run.until([&] {
    const std::vector<platform::Display> all = run.loop().displays();
    return all.size() == 2 && std::ranges::count_if(all, [](const platform::Display& d) { return d.primary; }) == 1;
  })) << "the loop hears of the new primary monitor";
}

// On X11 an overlay declared on a RandR output (by its decimal id) goes to the
// monitor that output's CRTC drives; the primary monitor takes it otherwise.
TEST(OverlayHost, AnOverlayOnAnOutputIsPlacedOnTheMonitorItsCrtcDrives) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  const std::uint32_t output = driven_output(x.connection(), x.root());
  ASSERT_NE(output, 0u);
  ASSERT_NO_FATAL_FAILURE(add_primary_display(run, x, output));
  struct Case {
    const char* name;
    DisplayChoice choice;
    std::int16_t x, y;  // the pill, 200 x 80, centred 28 points above the monitor's bottom
  };
  const Case cases[] = {
      {"the output's monitor, the whole 640 x 480 screen", ById{std::to_string(output)}, (640 - 200) / 2,
       480 - 28 - 80},
      {"the primary monitor", Primary{}, (320 - 200) / 2, 240 - 28 - 80},
      {"an output the server does not know", ById{"536870911"}, (320 - 200) / 2, 240 - 28 - 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.handle().request([&](OverlayRequests& r) { r.display = c.choice; });
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
    EXPECT_TRUE(run.until([&] {
      const WindowFacts f = facts(x.connection(), x.root(), xid(host));
      return f.mapped && f.x == c.x && f.y == c.y;
    })) << "at "
        << facts(x.connection(), x.root(), xid(host)).x << ", " << facts(x.connection(), x.root(), xid(host)).y;
    run.handle().hide();
    ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  }
}

TEST(OverlayHost, ASizeRequestResizesAndReplacesTheWindowAndItsSurface) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  run.handle().request([](OverlayRequests& r) {
    r.size = Size{300, 100};
    r.inset_1 = 10;
  });
  ASSERT_TRUE(run.until([&] { return host.size() == Size{300, 100} && host.idle(); }));
  platform::testing::FakeInput x;
  ASSERT_TRUE(run.until([&] {
    x.sync();
    const WindowFacts f = facts(x.connection(), x.root(), xid(host));
    return f.width == 300 && f.height == 100;
  }));
  const WindowFacts f = facts(x.connection(), x.root(), xid(host));
  EXPECT_EQ(f.x, (640 - 300) / 2);
  EXPECT_EQ(f.y, 480 - 10 - 100);
  EXPECT_EQ(host.surface()->swapchain->config().width, 300u);
  EXPECT_EQ(host.runtime().viewport, (std::array<float, 2>{300, 100}));
}

// The pill's spec with a view whose pill (160 x 40, 20 points inside the overlay)
// watches its place on the screen and adds what it hears to `heard`.
OverlaySpec pill_watching_its_place(std::shared_ptr<std::vector<el::Rect>> heard) {
  OverlaySpec spec = pill_spec();
  spec.make_runtime = [heard](Size size, float scale) {
    return windows::testing::recording_runtime(
        {size.width, size.height}, scale, std::make_shared<std::vector<runtime::EventKind>>(), [heard](el::StateRef) {
          el::El pill = el::El::column().key("pill").size(160, 40).background(testing::kPillColour);
          pill.handlers_mut().on_drawn_layout_tx = decltype(el::Handlers::on_drawn_layout_tx)(
              [heard](const el::HandlerStates&, const el::Rect& r, el::Tx&) { heard->push_back(r); });
          return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(pill));
        });
  };
  return spec;
}

// On X11 the overlay places its window itself, so it knows where it is: an element
// watching its place on the screen hears it with the overlay's origin added, and
// hears it again when a size request puts the overlay somewhere else; presses and
// drags take their screen coordinates from there too.
TEST(OverlayHost, OnX11AnElementWatchingItsPlaceOnTheScreenHearsWhereTheOverlayPutIt) {
  auto heard = std::make_shared<std::vector<el::Rect>>();
  OverlayRun run(pill_watching_its_place(heard));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && !heard->empty() && host.idle(); }));
  // The overlay at ((640 - 200) / 2, 480 - 28 - 80), the pill 20 points inside it.
  const el::Rect first{220 + 20, 372 + 20, 160, 40};
  EXPECT_EQ(*heard, std::vector<el::Rect>{first});
  // Presses and drags count their screen coordinates from the same place, in pixels.
  EXPECT_EQ(host.runtime().input.device_origin, (std::array<std::int32_t, 2>{220, 372}));
  run.handle().request([](OverlayRequests& r) {
    r.size = Size{300, 100};
    r.inset_1 = 10;
  });
  ASSERT_TRUE(run.until([&] { return host.size() == Size{300, 100} && heard->size() > 1 && host.idle(); }));
  // Now at ((640 - 300) / 2, 480 - 10 - 100).
  EXPECT_EQ(*heard, (std::vector<el::Rect>{first, {170 + 20, 370 + 20, 160, 40}}));
  EXPECT_EQ(host.runtime().input.device_origin, (std::array<std::int32_t, 2>{170, 370}));
}

// The primary display is not at the screen's corner: an element watching its place on
// the screen hears it counted from the primary display's corner, on whichever display
// the overlay is; presses and drags keep the screen's own pixels.
TEST(OverlayHost, APlaceOnTheScreenCountsFromThePrimaryDisplaysCorner) {
  auto heard = std::make_shared<std::vector<el::Rect>>();
  OverlayRun run(pill_watching_its_place(heard));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  const std::uint32_t output = driven_output(x.connection(), x.root());
  ASSERT_NE(output, 0u);
  ASSERT_NO_FATAL_FAILURE(add_primary_display(run, x, output, 100, 50));
  struct Case {
    const char* name;
    DisplayChoice choice;
    std::int32_t x, y;  // the overlay, 200 x 80, centred 28 points above its monitor's bottom
  };
  const Case cases[] = {
      {"on the primary monitor", Primary{}, 100 + (320 - 200) / 2, 50 + 240 - 28 - 80},
      {"on the output's monitor, the whole screen", ById{std::to_string(output)}, (640 - 200) / 2, 480 - 28 - 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard->clear();
    run.handle().request([&](OverlayRequests& r) { r.display = c.choice; });
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && !heard->empty() && host.idle(); }));
    // The pill 20 points inside the overlay.
    EXPECT_EQ(heard->back(),
              (el::Rect{static_cast<float>(c.x - 100 + 20), static_cast<float>(c.y - 50 + 20), 160, 40}));
    EXPECT_EQ(host.runtime().input.device_origin, (std::array<std::int32_t, 2>{c.x, c.y}));
    run.handle().hide();
    ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  }
}

// A plain window under the whole screen that reports the presses it receives.
class Below {
 public:
  explicit Below(xcb_connection_t* c) : c_(c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window_);
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(c);
  }
  // Whether a press reached this window since the last call.
  bool pressed() {
    bool any = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      any |= (e->response_type & 0x7f) == XCB_BUTTON_PRESS;
      std::free(e);
    }
    return any;
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_NONE;
};

std::size_t count(const std::vector<runtime::EventKind>& seen, runtime::EventKind kind) {
  return static_cast<std::size_t>(std::ranges::count(seen, kind));
}

void click(platform::testing::FakeInput& x, std::int16_t rx, std::int16_t ry) {
  x.move_to(rx, ry);
  x.button(1, true);
  x.button(1, false);
  x.sync();
}

TEST(OverlayHost, InRegionsModeOnlyTheContentTakesPressesAndTheRestPassesThrough) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  Below below(x.connection());
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  // On the pill: the overlay's runtime gets the press; the window below does not.
  click(x, static_cast<std::int16_t>(ox + 100), static_cast<std::int16_t>(oy + 40));
  ASSERT_TRUE(run.until([&] { return count(run.seen(), runtime::EventKind::press) == 1; }));
  EXPECT_FALSE(below.pressed());
  // On the clear margin inside the overlay's bounds: the click goes to the window below.
  click(x, static_cast<std::int16_t>(ox + 5), static_cast<std::int16_t>(oy + 5));
  ASSERT_TRUE(run.until([&] { return below.pressed(); }));
  EXPECT_EQ(count(run.seen(), runtime::EventKind::press), 1u);

  // Pass-through: the pill no longer takes presses either.
  run.handle().set_input(InputMode::PassThrough);
  ASSERT_TRUE(run.until([&] {
    return host.effective_input() == InputMode::PassThrough && input_widths(x.connection(), xid(host)).empty();
  }));
  click(x, static_cast<std::int16_t>(ox + 100), static_cast<std::int16_t>(oy + 40));
  ASSERT_TRUE(run.until([&] { return below.pressed(); }));
  EXPECT_EQ(count(run.seen(), runtime::EventKind::press), 1u);
  // Whole: the clear margin takes input too (it no longer reaches the window below).
  run.handle().set_input(InputMode::Whole);
  ASSERT_TRUE(run.until([&] {
    return host.effective_input() == InputMode::Whole &&
           input_widths(x.connection(), xid(host)) == std::vector<int>{200};
  }));
  click(x, static_cast<std::int16_t>(ox + 5), static_cast<std::int16_t>(oy + 5));
  click(x, static_cast<std::int16_t>(ox + 100), static_cast<std::int16_t>(oy + 40));
  ASSERT_TRUE(run.until([&] { return count(run.seen(), runtime::EventKind::press) == 2; }));
  EXPECT_FALSE(below.pressed());
}

// The pointer over the pill's clear margin reaches no window of the overlay:
// the companion's watcher tells the runtime where it is, and that it left.
TEST(OverlayHost, InRegionsModeTheWatchedPointerReachesTheRuntimeOverTheClearMargin) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  const window_state::PointerState& pointer = host.runtime().input.pointer;
  x.move_to(static_cast<std::int16_t>(ox + 5), static_cast<std::int16_t>(oy + 6));
  x.sync();
  ASSERT_TRUE(run.until([&] { return pointer.inside && pointer.pos == el::Point{5, 6}; }));
  x.move_to(10, 10);
  x.sync();
  ASSERT_TRUE(run.until([&] { return !pointer.inside; }));
}

// A capsule (radius 20) on a clear overlay, where the test pill lies.
el::El capsule_view(el::StateRef) {
  el::El capsule = el::El::column().key("capsule").size(160, 40).radius(20).background(testing::kPillColour);
  capsule.handlers_mut().on_press = decltype(el::Handlers::on_press)([](const el::HandlerStates&, el::Tx&) {});
  return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(capsule));
}

// The pixel the screen shows at a point of the root window.
std::uint32_t screen_pixel(xcb_connection_t* c, xcb_window_t root, std::int16_t x, std::int16_t y) {
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr), &std::free);
  if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel & 0xFFFFFF;
}

bool bounding_shaped(xcb_connection_t* c, xcb_window_t w) {
  const std::unique_ptr<xcb_shape_query_extents_reply_t, decltype(&std::free)> extents(
      xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, w), nullptr), &std::free);
  return extents && extents->bounding_shaped != 0;
}

// A stand-in compositing manager: a client that owns the screen's compositing selection.
class CompositorStandIn {
 public:
  CompositorStandIn() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 13, "_NET_WM_CM_S0"), nullptr), &std::free);
    selection_ = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  ~CompositorStandIn() { xcb_disconnect(c_); }
  void own(bool owns) {
    xcb_set_selection_owner(c_, owns ? window_ : XCB_NONE, selection_, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
};

// Without a compositing manager the X server shows a window's clear pixels
// black: the overlay's window is cut to what it drew, so its clear margin and
// the capsule's round corners show the root window. While a compositing
// manager owns its selection the window keeps its whole rectangle, and the
// shape follows the selection's owner at each show.
TEST(OverlayHost, WithoutACompositingManagerOnlyWhatTheOverlayDrewCoversTheScreen) {
  OverlaySpec spec = pill_spec();
  auto seen = std::make_shared<std::vector<runtime::EventKind>>();
  spec.make_runtime = [seen](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale, seen, capsule_view);
  };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  xcb_connection_t* c = x.connection();
  const std::uint32_t backdrop = 0x336699;
  xcb_change_window_attributes(c, x.root(), XCB_CW_BACK_PIXEL, &backdrop);
  xcb_clear_area(c, 0, x.root(), 0, 0, 0, 0);
  x.sync();
  CompositorStandIn compositor;
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  struct Point {
    const char* name;
    std::int16_t x, y;
    bool drawn;  // inside the capsule
  };
  const std::vector<Point> points = {
      {"the clear margin's corner", 2, 2, false},    {"the clear margin beside the capsule", 190, 40, false},
      {"the capsule's round corner", 21, 21, false}, {"the capsule's middle", 100, 40, true},
      {"the capsule's round end", 25, 40, true},
  };
  struct Step {
    const char* name;
    bool compositor;
  };
  const std::vector<Step> steps = {{"a compositor", true}, {"no compositor", false}, {"a compositor again", true}};
  for (const Step& step : steps) {
    compositor.own(step.compositor);
    const std::uint64_t before = host.presented_frames();
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() > before && host.idle(); }))
        << step.name;
    // The host's shape travels on its own connection: the test waits for the server to hold it.
    ASSERT_TRUE(run.until([&] { return bounding_shaped(c, xid(host)) == !step.compositor; })) << step.name;
    ASSERT_TRUE(run.until([&] { return (screen_pixel(c, x.root(), ox + 2, oy + 2) == backdrop) == !step.compositor; }))
        << step.name;
    for (const Point& p : points) {
      const std::uint32_t shown = screen_pixel(c, x.root(), ox + p.x, oy + p.y);
      EXPECT_EQ(shown == backdrop, !step.compositor && !p.drawn) << step.name << ": " << p.name;
      if (p.drawn) {
        EXPECT_TRUE(near_rgb(shown, pill_rgb())) << step.name << ": " << p.name << std::hex << " " << shown;
      }
    }
    run.handle().hide();
    ASSERT_TRUE(run.until([&] { return !host.shown(); })) << step.name;
  }
}

// With a compositing manager running, the screen shows the overlay blended
// over what lies below: the capsule in its colour, and the clear margin and
// the capsule's round corners exactly as the screen is where no overlay is.
TEST(OverlayHost, WithACompositingManagerTheScreenShowsTheCapsuleOverTheDesktop) {
  OverlaySpec spec = pill_spec();
  auto seen = std::make_shared<std::vector<runtime::EventKind>>();
  spec.make_runtime = [seen](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale, seen, capsule_view);
  };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  const platform::x11::testing::DesktopProgram compositor(
      platform::x11::testing::DesktopProgram::Kind::compositing_manager);
  ASSERT_EQ(compositor.failure(), "");
  OverlayHost& host = run.host();
  platform::testing::FakeInput x;
  xcb_connection_t* c = x.connection();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  EXPECT_FALSE(bounding_shaped(c, xid(host))) << "the compositing manager blends the whole window";
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  ASSERT_TRUE(run.until([&] { return near_rgb(screen_pixel(c, x.root(), ox + 100, oy + 40), pill_rgb()); }))
      << std::hex << screen_pixel(c, x.root(), ox + 100, oy + 40);
  const std::uint32_t desktop = screen_pixel(c, x.root(), 10, 10);
  struct Probe {
    std::int16_t x, y;  // in the overlay
    bool capsule;
  };
  const Probe probes[] = {{2, 2, false},   {190, 40, false}, {21, 21, false}, {100, 10, false},
                          {100, 40, true}, {25, 40, true},   {170, 50, true}};
  for (const Probe& p : probes) {
    const std::uint32_t shown = screen_pixel(c, x.root(), ox + p.x, oy + p.y);
    EXPECT_EQ(shown, p.capsule ? pill_rgb() : desktop) << p.x << "," << p.y << std::hex << " " << shown;
  }
}

// The X resources' scale doubles: the overlay's window keeps its size in
// points, so it doubles in pixels, and it is placed again at its anchored
// place (centred, 28 points above the bottom) instead of growing off the
// screen from its old corner; it draws at the new scale there.
TEST(OverlayHost, OnANewXftDpiTheOverlayGrowsAtItsAnchoredPlace) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  platform::testing::FakeInput x;
  const std::string resources = "Xft.dpi:\t192\n";
  xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, x.root(), x.atom("RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(resources.size()), resources.data());
  x.sync();
  const WindowFacts placed{.override_redirect = true,
                           .mapped = true,
                           .x = (640 - 400) / 2,
                           .y = 480 - 56 - 160,
                           .width = 400,
                           .height = 160,
                           .depth = 32};
  const auto at = [&] {
    const WindowFacts f = facts(x.connection(), x.root(), xid(host));
    return std::tuple(f.x, f.y, f.width, f.height);
  };
  ASSERT_TRUE(run.until([&] { return at() == std::tuple(placed.x, placed.y, placed.width, placed.height); }))
      << std::get<0>(at()) << "," << std::get<1>(at()) << " " << std::get<2>(at()) << "x" << std::get<3>(at());
  // The pill's box (20, 20 to 180, 60 points) now covers (40, 40) to (360, 120) pixels.
  ASSERT_TRUE(run.until([&] {
    return near_rgb(screen_pixel(x.connection(), x.root(), placed.x + 355, placed.y + 115), pill_rgb());
  }));
  EXPECT_TRUE(near_rgb(screen_pixel(x.connection(), x.root(), placed.x + 45, placed.y + 45), pill_rgb()));
  EXPECT_FALSE(near_rgb(held_pixel(x.connection(), xid(host), 365, 125), 0xFF000000 | pill_rgb()));
}

// A Wayland desktop without a layer shell: the registry's loop says Wayland
// but offers no display handle, so the overlay goes through XWayland (here
// the test's own X server).
class NoLayerShell final : public EventLoop {
 public:
  bool exiting() const override { return false; }
  void exit() override {}
  void set_control_flow(ControlFlow) override {}
  bool is_wayland() const override { return true; }
};

TEST(OverlayHost, WithoutALayerShellTheOverlayIsAnXWaylandWindowMadeAtEachShow) {
  OverlaySpec spec = pill_spec();
  spec.allow_xwayland = true;
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  NoLayerShell wayland;
  const auto shown = [&] {
    host.user_event(wayland, WakeEvent{.kind = WakeKind::inbox});
    return run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); });
  };
  run.handle().show();
  ASSERT_TRUE(shown());
  ASSERT_NE(host.xwayland_window(), nullptr);
  EXPECT_EQ(host.overlay_status()->capabilities(), (std::array<std::uint8_t, 3>{3, 3, 3}));
  // Its own 32-bit, override-redirect window, mapped at the pill's place and size.
  platform::testing::FakeInput x;
  const xcb_window_t first = host.xwayland_window()->xid();
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(x.connection(), xcb_get_window_attributes(x.connection(), first), nullptr);
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(x.connection(), xcb_get_geometry(x.connection(), first), nullptr);
  ASSERT_NE(attributes, nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(attributes->override_redirect, 1);
  EXPECT_EQ(geometry->depth, 32);
  EXPECT_EQ(
      std::tuple(geometry->x, geometry->y, geometry->width, geometry->height),
      std::tuple(std::int16_t{(640 - 200) / 2}, std::int16_t{480 - 28 - 80}, std::uint16_t{200}, std::uint16_t{80}));
  std::free(attributes);
  std::free(geometry);
  // It holds what the overlay drew: the pill's colour over its box.
  EXPECT_TRUE(run.until([&] { return near_rgb(held_pixel(x.connection(), first, 100, 40), 0xFF000000 | pill_rgb()); }));
  EXPECT_EQ(held_pixel(x.connection(), first, 2, 2), 0u);
  // Hiding destroys the window; the next show makes a new one.
  run.handle().hide();
  host.user_event(wayland, WakeEvent{.kind = WakeKind::inbox});
  EXPECT_FALSE(host.shown());
  EXPECT_EQ(host.xwayland_window(), nullptr);
  const auto exists = [&](xcb_window_t w) {
    xcb_get_window_attributes_reply_t* r =
        xcb_get_window_attributes_reply(x.connection(), xcb_get_window_attributes(x.connection(), w), nullptr);
    const bool found = r != nullptr;
    std::free(r);
    return found;
  };
  // The destroy request is flushed on the host's own connection; the server
  // may read this connection's query first, so the test waits for it.
  EXPECT_TRUE(run.until([&] { return !exists(first); }));
  run.handle().show();
  ASSERT_TRUE(shown());
  ASSERT_NE(host.xwayland_window(), nullptr);
  EXPECT_TRUE(exists(host.xwayland_window()->xid()));
}

// Through XWayland the overlay is an X11 window that it places itself, so it knows
// where it is, as on X11: an element watching its place on the screen hears it with
// the window's origin added, and presses and drags count their screen coordinates
// from there.
TEST(OverlayHost, ThroughXWaylandAnElementWatchingItsPlaceOnTheScreenHearsWhereTheWindowIs) {
  auto heard = std::make_shared<std::vector<el::Rect>>();
  OverlaySpec spec = pill_watching_its_place(heard);
  spec.allow_xwayland = true;
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  NoLayerShell wayland;
  run.handle().show();
  host.user_event(wayland, WakeEvent{.kind = WakeKind::inbox});
  ASSERT_TRUE(run.until([&] { return host.shown() && !heard->empty() && host.idle(); }));
  ASSERT_NE(host.xwayland_window(), nullptr);
  // The window at ((640 - 200) / 2, 480 - 28 - 80), the pill 20 points inside it.
  EXPECT_EQ(*heard, (std::vector<el::Rect>{{220 + 20, 372 + 20, 160, 40}}));
  EXPECT_EQ(host.runtime().input.device_origin, (std::array<std::int32_t, 2>{220, 372}));
}

// An overlay reports no present: the interaction a frame answered ends when
// the overlay's next frame starts, and is reported then.
TEST(OverlayHost, APressOnThePillIsReportedWhenTheNextFrameStarts) {
  setenv("KELP_PERF", "1", 1);
  runtime::interaction::reset_telemetry_answer();
  auto reports = std::make_shared<std::vector<InteractionReport>>();
  OverlaySpec spec = pill_spec();
  spec.telemetry.report = [reports](InteractionReport r) { reports->push_back(std::move(r)); };
  {
    OverlayRun run(std::move(spec));
    ASSERT_EQ(run.failure(), "");
    OverlayHost& host = run.host();
    auto* timing = dynamic_cast<HostTiming*>(host.runtime().services.timing.get());
    ASSERT_NE(timing, nullptr);
    timing->clock().slow_threshold_ms = 0.0;  // every interaction is reported
    platform::testing::FakeInput x;
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
    const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
    click(x, static_cast<std::int16_t>(ox + 100), static_cast<std::int16_t>(oy + 40));
    ASSERT_TRUE(run.until([&] { return count(run.seen(), runtime::EventKind::press) == 1 && host.idle(); }));
    const auto pressed = [&] {
      return std::ranges::count_if(*reports,
                                   [](const InteractionReport& r) { return r.closed.span.label.action == "on_press"; });
    };
    EXPECT_EQ(pressed(), 0);
    // Any later frame closes it: a second press brings one.
    click(x, static_cast<std::int16_t>(ox + 110), static_cast<std::int16_t>(oy + 42));
    ASSERT_TRUE(run.until([&] { return pressed() >= 1; }));
    const auto report = std::ranges::find_if(
        *reports, [](const InteractionReport& r) { return r.closed.span.label.action == "on_press"; });
    // Closed at its own frame's end, not at the later frame.
    EXPECT_EQ(report->closed.presented_at, report->closed.frame_end);
    EXPECT_EQ(report->summary.nodes, host.runtime().nodes.size());
  }
  unsetenv("KELP_PERF");
  runtime::interaction::reset_telemetry_answer();
}

TEST(OverlayHost, DraggingThePillOutEndsTheDragCancelledOnTheNextFrame) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  platform::testing::FakeInput x;
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  x.move_to(static_cast<std::int16_t>(ox + 60), static_cast<std::int16_t>(oy + 40));
  x.button(1, true);
  x.sync();
  ASSERT_TRUE(run.until([&] { return host.runtime().input.pointer.press.has_value(); }));
  x.move_to(static_cast<std::int16_t>(ox + 80), static_cast<std::int16_t>(oy + 40));
  x.sync();
  ASSERT_TRUE(run.until([&] { return count(run.seen(), runtime::EventKind::drag_end) == 1; }));
  const std::vector<runtime::EventKind>& seen = run.seen();
  const auto start = std::ranges::find(seen, runtime::EventKind::drag_start);
  const auto end = std::ranges::find(seen, runtime::EventKind::drag_end);
  ASSERT_NE(start, seen.end());
  EXPECT_LT(start, end) << "the drag starts before it ends";
  EXPECT_FALSE(host.drag_out_host()->has_outcomes());
  x.button(1, false);
  x.sync();
}

TEST(OverlayHost, APrewarmedOverlayIsReadyBeforeItsFirstShowAndDrawsAtOnce) {
  OverlaySpec spec = pill_spec();
  spec.prewarm = true;
  auto ready = std::make_shared<std::optional<std::array<std::uint8_t, 3>>>();
  spec.on_ready = [ready](std::array<std::uint8_t, 3> values) { *ready = values; };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  ASSERT_TRUE(run.until([&] { return host.overlay_status()->state() == OverlayState::Ready; }));
  EXPECT_FALSE(host.shown());
  EXPECT_TRUE(host.has_surface());
  EXPECT_EQ(host.prewarm_frames(), 1u);
  EXPECT_EQ(host.presented_frames(), 0u);
  EXPECT_EQ(*ready, (std::array<std::uint8_t, 3>{3, 3, 1}));
  platform::testing::FakeInput x;
  x.sync();
  EXPECT_FALSE(facts(x.connection(), x.root(), xid(host)).mapped);
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.presented_frames() >= 1; }));
  EXPECT_EQ(host.prewarm_frames(), 1u) << "the first show renders nothing off screen again";
}

// The main window's first frame is the one a user waits for at start: a
// prewarmed overlay makes its window, device and warm-up frame after it.
TEST(OverlayHost, APrewarmedOverlayIsMadeAfterTheShownMainWindowsFirstFrame) {
  OverlaySpec spec = pill_spec();
  spec.prewarm = true;
  // Whether the main window had prepared a frame for its renderer (which it
  // presents at once) when the overlay's warm-up frame was ready.
  auto window = std::make_shared<runtime::Runtime*>(nullptr);
  auto window_drawn = std::make_shared<std::optional<bool>>();
  spec.on_ready = [window, window_drawn](std::array<std::uint8_t, 3>) {
    const auto* road =
        *window ? dynamic_cast<const runtime::paint::PaintRoad*>((*window)->services.paint.get()) : nullptr;
    if (road != nullptr) *window_drawn = road->prepared_size().width > 0;
  };
  OverlayRun run(std::move(spec), testing::Desktop::X11, testing::MainWindow::shown,
                 [window](runtime::Runtime& made) { *window = &made; });
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  ASSERT_TRUE(run.until([&] { return host.overlay_status()->state() == OverlayState::Ready; }));
  EXPECT_EQ(*window_drawn, std::optional(true)) << "the window had drawn when the overlay became ready";
  EXPECT_EQ(host.prewarm_frames(), 1u);
  ASSERT_NE(host.gpu_context(), nullptr);
  ASSERT_TRUE(run.main_host().gpu_context().has_value());
  EXPECT_EQ(host.gpu_context()->device, run.main_host().gpu_context()->device)
      << "the overlay takes the window's device";
}

TEST(OverlayHost, AHiddenOverlayParksItsGpuObjectsAndTheNextShowTakesThemBack) {
  OverlaySpec spec = pill_spec();
  spec.prewarm = true;
  spec.park_after = std::chrono::nanoseconds(0);
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  // With a park delay the prewarm creation makes the window but no GPU surface.
  ASSERT_TRUE(run.until([&] { return host.overlay_status()->state() == OverlayState::Ready; }));
  EXPECT_TRUE(host.window() != nullptr);
  EXPECT_FALSE(host.has_surface());
  EXPECT_EQ(host.prewarm_frames(), 0u);

  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  const gpu::vk::Device* device = host.gpu_context()->device.get();
  const platform::PlatformWindow* window = host.window().get();
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  EXPECT_FALSE(host.has_gpu());
  EXPECT_FALSE(host.has_surface());
  EXPECT_EQ(host.window().get(), window) << "the window is kept for the next show";
  EXPECT_FALSE(host.overlay_status()->description().has_value());

  const std::uint64_t before = host.presented_frames();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() > before && host.idle(); }));
  EXPECT_EQ(host.gpu_context()->device.get(), device) << "the parked device is taken back";
  EXPECT_EQ(host.window().get(), window);
  EXPECT_FALSE(render::warm::take().has_value()) << "nothing is left parked";
}

TEST(OverlayHost, AnOverlayThatGoesLeavesItsStatusNeutralAndItsGpuObjectsParked) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  const std::shared_ptr<OverlayStatus> status = host.overlay_status();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  ASSERT_EQ(status->state(), OverlayState::Ready);
  ASSERT_TRUE(status->description().has_value());
  const gpu::vk::Device* device = host.gpu_context()->device.get();
  run.end();
  // The application still holds the status: it reads an overlay that never was.
  EXPECT_EQ(status->state(), OverlayState::NeverCreated);
  EXPECT_FALSE(status->description().has_value());
  EXPECT_EQ(status->capabilities(), (std::array<std::uint8_t, 3>{0, 0, 0}));
  std::optional<render::warm::Taken> parked = render::warm::take();
  ASSERT_TRUE(parked.has_value()) << "the overlay's device and renderer wait for the next surface";
  EXPECT_EQ(parked->context.device.get(), device);
  EXPECT_NE(parked->renderer, nullptr);
}

TEST(OverlayHost, AHiddenOverlayDeliversKeysAndFocusAtOnceButHoldsPointerInput) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  LoopView view(run.loop());
  struct Case {
    runtime::EventKind kind;
    bool delivered;
  } cases[] = {{runtime::EventKind::window_focus, true},
               {runtime::EventKind::key, true},
               {runtime::EventKind::key_release, true},
               {runtime::EventKind::pointer_move, false},
               {runtime::EventKind::press, false}};
  for (const Case& c : cases) {
    runtime::Runtime& rt = host.runtime();
    while (!rt.events.empty()) static_cast<void>(rt.events.take());
    rt.events.push(runtime::InputEvent(c.kind));
    static_cast<void>(host.step(view));
    EXPECT_EQ(rt.events.empty(), c.delivered) << static_cast<int>(c.kind);
    EXPECT_EQ(host.presented_frames(), 0u) << "a hidden overlay draws nothing";
  }
}

// A menu of one item whose answer (the picked id, or "cancel") is noted.
std::unique_ptr<window_state::PopupRequest> noted_menu(std::shared_ptr<std::vector<std::string>> answers) {
  return std::make_unique<window_state::PopupRequest>(
      window_state::PopupMenu{}.push(window_state::MenuItem{.id = "copy", .title = "Copy"}),
      window_state::PointAnchor{.x = 30, .y = 30},
      [answers](const el::HandlerStates&, std::optional<std::string_view> id, runtime::Tx&) {
        answers->push_back(id ? std::string(*id) : "cancel");
      });
}

TEST(OverlayHost, PopUpMenusOfAHiddenOverlayAreOpenedAndAnsweredAsCancelled) {
  // Nothing shows a hidden overlay's menus: a menu the runtime asks for is
  // opened at the overlay's next turn and answered as cancelled at once, so
  // its callback runs and the queue empties. (A shown overlay draws its menus
  // over its view: menus_test.cpp.)
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  runtime::Runtime& rt = host.runtime();
  rt.trace_attached = true;
  const auto answers = std::make_shared<std::vector<std::string>>();
  rt.popups.queue.push_back(noted_menu(answers));
  // Any request wakes the overlay; a hidden one answers in its sync.
  run.handle().request([](OverlayRequests& r) { r.commit = true; });
  ASSERT_TRUE(run.until([&] { return !answers->empty(); }));
  EXPECT_EQ(*answers, std::vector<std::string>{"cancel"});
  EXPECT_TRUE(rt.popups.queue.empty());
  EXPECT_FALSE(rt.popups.open);
  const std::vector<std::string>& log = rt.interaction_log.lines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "popup-menu:open"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "popup-menu:cancel"), 1);
}

TEST(OverlayHost, EachShowTakesTheRequestedAppearanceOverTheSystemOne) {
  struct Reset {
    ~Reset() { appearance::set_requested(SystemTheme::none); }
  } reset;
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  // The test server's windows report no theme: the system appearance is dark.
  struct Case {
    SystemTheme requested;
    bool dark;
  };
  for (const Case c : {Case{SystemTheme::light, false}, Case{SystemTheme::none, true}, Case{SystemTheme::light, false},
                       Case{SystemTheme::dark, true}}) {
    appearance::set_requested(c.requested);
    run.handle().show();
    ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
    EXPECT_EQ(host.runtime().dark, c.dark) << static_cast<int>(c.requested);
    run.handle().hide();
    ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  }
}

TEST(OverlayHost, WakesOtherThanItsOwnChangeNothingAndTheNextWakeFollowsVisibility) {
  OverlaySpec spec = pill_spec();
  spec.park_after = std::chrono::hours(1);
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  LoopView view(run.loop());
  const OverlayState before = host.overlay_status()->state();
  host.user_event(view, WakeEvent{.kind = WakeKind::redraw});
  EXPECT_EQ(host.overlay_status()->state(), before);
  EXPECT_FALSE(host.shown());
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !host.shown(); }));
  // Hidden: the park deadline is the next wake.
  ASSERT_TRUE(host.park_deadline().has_value());
  ASSERT_TRUE(host.next_wake().has_value());
  EXPECT_LE(*host.next_wake(), *host.park_deadline());
  EXPECT_GT(*host.park_deadline() - runtime::timing::monotonic_now(), std::chrono::minutes(59));
  // Shown again: the park deadline is gone.
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.idle(); }));
  EXPECT_FALSE(host.park_deadline().has_value());
}

TEST(OverlayHost, OnSwayTheOverlayIsALayerSurfaceMadeAtEachShow) {
  OverlayRun run(pill_spec(), testing::Desktop::Sway);
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  EXPECT_EQ(host.overlay_status()->capabilities(), (std::array<std::uint8_t, 3>{3, 3, 3}))
      << "the headless seat has no input device yet, so the overlay has no seat objects";
  EXPECT_FALSE(host.owns_window(0)) << "a layer surface gets no window events";
  // The compositor shows the pill centred at the bottom of its 800 x 600
  // output, 28 above the edge (x 300..500, y 492..572), clear around the box.
  const el::Color c = testing::kPillColour;
  const platform::wayland::testing::Rgb pill{static_cast<std::uint8_t>(srgb_byte(c.r)),
                                             static_cast<std::uint8_t>(srgb_byte(c.g)),
                                             static_cast<std::uint8_t>(srgb_byte(c.b))};
  const auto near = [](std::optional<platform::wayland::testing::Rgb> a, platform::wayland::testing::Rgb b) {
    return a && std::abs(a->r - b.r) <= 2 && std::abs(a->g - b.g) <= 2 && std::abs(a->b - b.b) <= 2;
  };
  ASSERT_TRUE(run.until([&] { return near(run.sway().pixel(400, 532), pill); }));
  EXPECT_EQ(host.surface()->swapchain->copies(), 0u) << "frames are drawn into the surface's images";
  EXPECT_FALSE(near(run.sway().pixel(400, 470), pill));
  // Read off the screen: the pill's colour over its box, and in the clear
  // margin around it exactly what the output shows where no overlay is.
  const std::optional<platform::wayland::testing::Rgb> below = run.sway().pixel(100, 100);
  ASSERT_TRUE(below.has_value());
  struct Probe {
    int x, y;  // in the overlay
    bool content;
  } probes[] = {{2, 2, false},    {197, 77, false}, {100, 10, false}, {10, 40, false},
                {190, 40, false}, {100, 40, true},  {25, 25, true},   {174, 54, true}};
  for (const Probe& p : probes) {
    const std::optional<platform::wayland::testing::Rgb> shown = run.sway().pixel(300 + p.x, 492 + p.y);
    if (p.content) {
      EXPECT_TRUE(near(shown, pill)) << p.x << "," << p.y;
    } else {
      EXPECT_EQ(shown, below) << p.x << "," << p.y << ": the clear margin shows what lies below";
    }
  }

  // Hidden: the layer surface is destroyed; the next show makes a new one.
  run.handle().hide();
  ASSERT_TRUE(run.until([&] { return !host.shown() && !host.has_surface(); }));
  ASSERT_TRUE(run.until([&] { return !near(run.sway().pixel(400, 532), pill); }));
  const std::uint64_t before = host.presented_frames();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() > before; }));
  ASSERT_TRUE(run.until([&] { return near(run.sway().pixel(400, 532), pill); }));
}

TEST(OverlayHost, OnSwayTheSeatsPointerReachesTheOverlayOverItsContent) {
  OverlayRun run(pill_spec(), testing::Desktop::Sway);
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  platform::wayland::testing::VirtualPointer pointer(run.sway().display());
  // The overlay spans x 300..500, y 492..572 on the output; the pill inside it
  // (the input region) 320..480, 512..552.
  pointer.move_to(400, 532, 800, 600);
  const window_state::PointerState& ptr = host.runtime().input.pointer;
  ASSERT_TRUE(run.until([&] { return ptr.inside; }));
  EXPECT_EQ(ptr.pos.x, 100.0f);
  EXPECT_EQ(ptr.pos.y, 40.0f);
}

bool saw(const OverlayRun& run, runtime::EventKind kind) {
  return std::count(run.seen().begin(), run.seen().end(), kind) > 0;
}

const LayerSurface& layer_of(const OverlayHost& host) {
  return static_cast<const LayerWindow&>(*host.surface()->window).layer();
}

// Shows the overlay, asks it for the keyboard and clicks the pill with the
// compositor's own cursor (sway hands an on-demand layer surface the keyboard
// when it is clicked); the request is flushed before the click is sent.
void show_ask_and_click(OverlayRun& run) {
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  const std::uint64_t before = host.presented_frames();
  run.handle().request([](OverlayRequests& r) {
    r.focus_keyboard = true;
    r.commit = true;
  });
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > before; }));
  for (const std::vector<std::string>& args : {std::vector<std::string>{"seat", "-", "cursor", "set", "400", "532"},
                                               std::vector<std::string>{"seat", "-", "cursor", "press", "button1"},
                                               std::vector<std::string>{"seat", "-", "cursor", "release", "button1"}}) {
    ASSERT_TRUE(run.sway().swaymsg(args).has_value());
  }
}

TEST(OverlayHost, OnSwayAKeyboardOverlayTakesTheKeyboardOnDemandAndHearsTypedKeys) {
  OverlaySpec spec = pill_spec();
  spec.keyboard = true;
  OverlayRun run(std::move(spec), testing::Desktop::Sway);
  ASSERT_EQ(run.failure(), "");
  run.sway().hold_keyboard();
  OverlayHost& host = run.host();
  show_ask_and_click(run);
  ASSERT_TRUE(run.until([&] { return host.has_surface() && layer_of(host).keyboard_focus(); }));
  ASSERT_TRUE(run.sway().type("k"));
  EXPECT_TRUE(run.until([&] { return saw(run, runtime::EventKind::key_press); }));
}

TEST(OverlayHost, OnSwayAHiddenCursorIsAppliedOverTheContentWithoutCursorShapes) {
  OverlaySpec spec = pill_spec();
  spec.make_runtime = [](Size size, float scale) {
    return windows::testing::recording_runtime(
        {size.width, size.height}, scale, std::make_shared<std::vector<runtime::EventKind>>(), [](el::StateRef s) {
          el::El root = testing::pill_view(s);
          root.handlers_mut().cursor = el::Cursor{.kind = el::CursorKind::Hidden};
          return root;
        });
  };
  OverlayRun run(std::move(spec), testing::Desktop::Sway);
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  EXPECT_EQ(layer_of(host).applied_cursor(), std::nullopt) << "before the pointer entered";
  platform::wayland::testing::VirtualPointer pointer(run.sway().display());
  pointer.move_to(400, 532, 800, 600);
  const el::Cursor hidden{.kind = el::CursorKind::Hidden};
  ASSERT_TRUE(run.until([&] { return layer_of(host).applied_cursor() == hidden; }));
}

TEST(OverlayHost, OnX11AKeyboardOverlayHearsKeysWhileItHasTheFocus) {
  OverlaySpec spec = pill_spec();
  spec.keyboard = true;
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  platform::testing::FakeInput input;
  xcb_set_input_focus(input.connection(), XCB_INPUT_FOCUS_POINTER_ROOT, xid(host), XCB_CURRENT_TIME);
  input.sync();
  input.tap('k');
  input.sync();
  EXPECT_TRUE(run.until([&] { return saw(run, runtime::EventKind::key_press); }));
}

// An overlay shows no file dialogs: a press whose handler asks for one hears
// the refusal through the request's own callback.
TEST(OverlayHost, AFileDialogAskedForOnAnOverlayIsRefusedThroughItsCallback) {
  OverlaySpec spec = pill_spec();
  spec.make_runtime = [](Size size, float scale) {
    return windows::testing::recording_runtime(
        {size.width, size.height}, scale, std::make_shared<std::vector<runtime::EventKind>>(), [](el::StateRef) {
          el::El pill = el::El::column().key("pill").size(160, 40).background({0.9f, 0.3f, 0.2f, 1});
          pill.handlers_mut().on_press = decltype(el::Handlers::on_press)([](const el::HandlerStates&, el::Tx& tx) {
            tx.open_file_dialog(
                {.title = "Open",
                 .on_done = [](const el::HandlerStates& states, const runtime::FileDialogResult& r, runtime::Tx&) {
                   states.get<windows::testing::TestState>().heard.push_back(r.text.value_or(""));
                 }});
          });
          return el::El::column().key("root").padding(20).align_items(el::item_align::start).child(std::move(pill));
        });
  };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  platform::testing::FakeInput x;
  const std::int16_t ox = (640 - 200) / 2, oy = 480 - 28 - 80;
  click(x, static_cast<std::int16_t>(ox + 100), static_cast<std::int16_t>(oy + 40));
  const auto& heard = host.runtime().state_ref().as<windows::testing::TestState>().heard;
  ASSERT_TRUE(run.until([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, std::vector<std::string>{"overlays cannot open file dialogs"});
  EXPECT_FALSE(host.runtime().input.dialogs.open);
}

}  // namespace
}  // namespace kelp::windows::overlay
