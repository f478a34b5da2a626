#include "kelp/windows/overlay/xwayland.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/platform/testing/fake_input.h"

namespace kelp::windows::overlay::xwayland {
namespace {

using platform::testing::FakeInput;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The overlay host's side of the waker: counts wakes so a test can wait for
// the window's connection to have something to read.
struct Wakes {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  void wake() {
    const std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  bool wait_beyond(int seen) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return count > seen; });
  }
  int now() {
    const std::lock_guard lock(mutex);
    return count;
  }
};

const Declared kPill{.width = 440, .height = 112, .anchored = {.h = HEdge::Centre, .v = VEdge::Bottom, .inset1 = 28}};

class XWaylandOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    input_ = std::make_unique<FakeInput>();
  }

  std::unique_ptr<XWaylandWindow> open(InputMode input, XPlacement placement = {.size = {440, 112}, .declared = kPill},
                                       std::string app_id = "") {
    XWaylandSpec spec{.name = "Talvo", .app_id = std::move(app_id), .placement = placement, .input = input};
    if (input != InputMode::PassThrough) spec.waker = [this] { wakes_.wake(); };
    auto window = XWaylandWindow::create(spec);
    EXPECT_TRUE(window) << window.error().full();
    return window ? std::move(*window) : nullptr;
  }

  // A round trip on the window's own connection: the server has handled what
  // it sent before the test reads the result on another connection.
  static void settle(const XWaylandWindow& window) {
    std::free(xcb_get_input_focus_reply(window.xcb(), xcb_get_input_focus(window.xcb()), nullptr));
  }

  // The window as the server has it: position and size in root coordinates.
  X11Geometry server_geometry(xcb_window_t w) {
    xcb_connection_t* c = input_->connection();
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
    EXPECT_NE(g, nullptr);
    return {.x = g->x, .y = g->y, .width = g->width, .height = g->height};
  }

  // The input shape as the server has it, after everything the window's own
  // connection sent (`window`: none when that was a checked request).
  std::vector<ShapeRect> input_shape(xcb_window_t w, const XWaylandWindow* window = nullptr) {
    if (window != nullptr) settle(*window);
    xcb_connection_t* c = input_->connection();
    Reply<xcb_shape_get_rectangles_reply_t> r(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, w, XCB_SHAPE_SK_INPUT), nullptr), &std::free);
    EXPECT_NE(r, nullptr);
    std::vector<ShapeRect> out;
    const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(r.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r.get()); ++i) {
      out.push_back({.x = list[i].x, .y = list[i].y, .width = list[i].width, .height = list[i].height});
    }
    return out;
  }

  // Pumps the window on each wake until `done` holds for what it delivered.
  std::vector<OverlayInputEvent> pump_until(XWaylandWindow& window,
                                              const std::function<bool(const std::vector<OverlayInputEvent>&)>& done) {
    std::vector<OverlayInputEvent> all;
    for (;;) {
      const int seen = wakes_.now();
      const auto events = window.pump();
      all.insert(all.end(), events.begin(), events.end());
      if (done(all)) return all;
      if (!wakes_.wait_beyond(seen)) {
        ADD_FAILURE() << "the overlay's connection went quiet";
        return all;
      }
    }
  }

  void set_dpi(const std::string& resources) {
    xcb_connection_t* c = input_->connection();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, input_->root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(resources.size()), resources.data());
    input_->sync();
  }

  talvo::fixtures::Xvfb xvfb_;
  std::unique_ptr<FakeInput> input_;
  Wakes wakes_;
};

TEST_F(XWaylandOverlay, IsAMappedOverrideRedirectNotificationWithAnAlphaChannel) {
  struct Case {
    const char* app_id;
    std::string wm_class;
  };
  for (const Case& c : {Case{"", std::string("Talvo\0Talvo\0", 12)},
                        Case{"org.talvo.Talvo", std::string("org.talvo.Talvo\0org.talvo.Talvo\0", 32)}}) {
    auto window = open(InputMode::PassThrough, {.size = {440, 112}, .declared = kPill}, c.app_id);
    ASSERT_NE(window, nullptr);
    const xcb_window_t w = window->xid();
    xcb_connection_t* x = input_->connection();
    EXPECT_EQ(input_->words(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::uint32_t>{input_->atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")});
    EXPECT_EQ(input_->property(w, "WM_NAME"), "Talvo");
    EXPECT_EQ(input_->property(w, "WM_CLASS"), c.wm_class) << c.app_id;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, w), nullptr), &std::free);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->override_redirect, 1);
    EXPECT_EQ(a->map_state, XCB_MAP_STATE_VIEWABLE);
    EXPECT_EQ(a->all_event_masks, 0u) << "a pass-through overlay selects no events";
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr), &std::free);
    EXPECT_EQ(g->depth, 32);
    EXPECT_TRUE(input_shape(w).empty()) << "pointer input passes through";
  }
}

TEST_F(XWaylandOverlay, IsPlacedOnTheMonitorWithItsAnchorAndInsetsAtTheServersScale) {
  struct Case {
    const char* name;
    std::string resources;
    XPlacement placement;
    X11Geometry expected;
  };
  const std::vector<Case> cases = {
      {"the pill, centred 28 points above the bottom", "", {.size = {440, 112}, .declared = kPill}, {100, 340, 440, 112}},
      {"under the pointer", "",
       {.size = {440, 112}, .declared = kPill, .choice = UnderPointer{}}, {100, 340, 440, 112}},
      {"Xft.dpi 144 scales by 1.5", "Xft.antialias:\t1\r\nXft.dpi:\t144\n",
       {.size = {200, 50}, .declared = kPill}, {170, 363, 300, 75}},
      {"top start with its insets", "",
       {.size = {100, 40},
        .declared = {.width = 100, .height = 40, .anchored = {.h = HEdge::Start, .v = VEdge::Top, .inset1 = 12, .inset2 = 8}}},
       {8, 12, 100, 40}},
      {"a frame", "", {.size = {10, 10}, .declared = kPill, .mode = Frame{.x = 30, .y = 40, .width = 60, .height = 20}},
       {30, 40, 60, 20}},
      {"fill", "", {.size = {10, 10}, .declared = kPill, .mode = Fill{}}, {0, 0, 640, 480}},
  };
  input_->move_to(600, 20);
  for (const auto& c : cases) {
    set_dpi(c.resources);
    auto window = open(InputMode::PassThrough, c.placement);
    ASSERT_NE(window, nullptr) << c.name;
    EXPECT_EQ(server_geometry(window->xid()), c.expected) << c.name;
  }
}

TEST_F(XWaylandOverlay, ResizesAndMovesWithItsPlacement) {
  auto window = open(InputMode::PassThrough);
  ASSERT_NE(window, nullptr);
  window->reconfigure({.size = {300, 80}, .declared = kPill});
  settle(*window);
  EXPECT_EQ(server_geometry(window->xid()), (X11Geometry{170, 372, 300, 80}));
  EXPECT_EQ(window->width(), 300);
  EXPECT_EQ(window->height(), 80);
}

TEST_F(XWaylandOverlay, TheInputShapeFollowsTheMode) {
  auto window = open(InputMode::Regions);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->watched());
  const xcb_window_t w = window->xid();
  EXPECT_TRUE(input_shape(w).empty()) << "regions mode passes input through until its rectangles arrive";
  // One band of two rectangles: the server keeps that form as it is.
  const std::vector<PointRect> rects = {{10, 10, 50.5f, 30}, {100, 10, 120, 30}};
  window->set_input_rects(rects);
  EXPECT_EQ(input_shape(w, window.get()), (std::vector<ShapeRect>{{10, 10, 41, 20}, {100, 10, 20, 20}}));
  window->set_input(InputMode::Whole);
  EXPECT_EQ(input_shape(w, window.get()), (std::vector<ShapeRect>{{0, 0, 440, 112}}));
  window->set_input_rects(rects);
  EXPECT_EQ(input_shape(w, window.get()), (std::vector<ShapeRect>{{0, 0, 440, 112}}))
      << "rectangles belong to regions mode only";
  window->set_input(InputMode::PassThrough);
  EXPECT_TRUE(input_shape(w, window.get()).empty());
}

TEST_F(XWaylandOverlay, TheSameRectanglesAreSentOnce) {
  auto window = open(InputMode::Regions);
  ASSERT_NE(window, nullptr);
  InputShape shape;
  const std::vector<ShapeRect> rects = {{1, 2, 3, 4}};
  EXPECT_TRUE(shape.set_rects(window->xcb(), window->xid(), rects));
  EXPECT_FALSE(shape.set_rects(window->xcb(), window->xid(), rects));
  shape.set_whole(window->xcb(), window->xid());
  EXPECT_TRUE(shape.set_rects(window->xcb(), window->xid(), rects)) << "a new mode forgets what was sent";
  EXPECT_EQ(input_shape(window->xid(), window.get()), rects);
}

TEST_F(XWaylandOverlay, WithoutAWakerItStaysPassThrough) {
  XWaylandSpec spec{.name = "Talvo", .placement = {.size = {440, 112}, .declared = kPill}, .input = InputMode::Whole};
  auto window = XWaylandWindow::create(spec);
  ASSERT_TRUE(window);
  EXPECT_EQ((*window)->input(), InputMode::PassThrough);
  EXPECT_TRUE(input_shape((*window)->xid()).empty());
}

TEST_F(XWaylandOverlay, DeliversTheUsersPointerInPointsAndIgnoresSentEvents) {
  auto window = open(InputMode::Whole);
  ASSERT_NE(window, nullptr);
  const xcb_window_t w = window->xid();
  // Another client sends a motion event of its own first.
  xcb_motion_notify_event_t sent{};
  sent.response_type = XCB_MOTION_NOTIFY;
  sent.event = w;
  sent.root = input_->root();
  sent.event_x = 7;
  sent.event_y = 7;
  sent.same_screen = 1;
  char buffer[32];
  std::memcpy(buffer, &sent, sizeof buffer);
  xcb_send_event(input_->connection(), 0, w, XCB_EVENT_MASK_POINTER_MOTION, buffer);
  input_->sync();
  // The overlay sits at (100, 340); the user moves onto it and clicks.
  input_->move_to(120, 350);
  input_->button(1, true);
  input_->button(1, false);
  const PointerButton released{.button = OverlayButton::Primary, .pressed = false};
  const auto events = pump_until(*window, [&](const auto& all) {
    return std::find(all.begin(), all.end(), OverlayInputEvent{released}) != all.end();
  });
  EXPECT_EQ(std::count(events.begin(), events.end(), (OverlayInputEvent{PointerMove{7, 7}})), 0)
      << "a sent event is not the user's input";
  const std::vector<OverlayInputEvent> tail = {PointerMove{20, 10},
                                                 PointerButton{.button = OverlayButton::Primary, .pressed = true},
                                                 PointerMove{20, 10}, released};
  ASSERT_GE(events.size(), tail.size());
  EXPECT_EQ(std::vector(events.end() - static_cast<std::ptrdiff_t>(tail.size()), events.end()), tail);
  EXPECT_EQ(events.front(), (OverlayInputEvent{PointerMove{20, 10}}));
}

TEST_F(XWaylandOverlay, APassThroughOverlayLetsAClickReachTheWindowBelow) {
  xcb_connection_t* c = input_->connection();
  const xcb_window_t below = xcb_generate_id(c);
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, below, input_->root(), 0, 0, 640, 480, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, below);
  input_->sync();
  auto window = open(InputMode::PassThrough);
  ASSERT_NE(window, nullptr);
  input_->move_to(120, 350);
  input_->button(1, true);
  input_->button(1, false);
  for (;;) {
    Reply<xcb_generic_event_t> e(xcb_wait_for_event(c), &std::free);
    ASSERT_NE(e, nullptr);
    if ((e->response_type & 0x7f) != XCB_BUTTON_PRESS) continue;
    const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(e.get());
    EXPECT_EQ(press->event, below);
    EXPECT_EQ(press->event_x, 120);
    break;
  }
  EXPECT_TRUE(window->pump().empty());
}

}  // namespace
}  // namespace kelp::windows::overlay::xwayland
