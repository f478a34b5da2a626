// Touch and pinch events on X11: a window asks a real X server (Xvfb, which speaks
// XInput 2.4) for touch and pinch events, and the server's touch events of each phase
// become the window's touch, its position taken from XInput's fixed-point coordinates;
// its pinch events become the window's pinch and rotation changes; other events are none.
#include "kelp/platform/x11/touch.h"

#include <gtest/gtest.h>

#include <xcb/xinput.h>

#include <vector>

#include "kelp/platform/x11/reply.h"

#include "base/testing/xvfb.h"

namespace kelp::platform::x11 {
namespace {

class X11Touch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    c_ = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c_), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  }
  void TearDown() override {
    if (c_ != nullptr) xcb_disconnect(c_);
  }
  // A touch event of XInput as the server sends it.
  xcb_input_touch_begin_event_t event(std::uint16_t type, std::uint32_t id, double x, double y) const {
    xcb_input_touch_begin_event_t e{};
    e.response_type = XCB_GE_GENERIC;
    e.extension = xcb_get_extension_data(c_, &xcb_input_id)->major_opcode;
    e.event_type = type;
    e.detail = id;
    e.event = window_;
    e.event_x = static_cast<xcb_input_fp1616_t>(x * 65536.0);
    e.event_y = static_cast<xcb_input_fp1616_t>(y * 65536.0);
    return e;
  }

  // A pinch event of XInput as the server sends it.
  xcb_input_gesture_pinch_begin_event_t pinch(std::uint16_t type, double scale, double turn,
                                              std::uint32_t flags = 0) const {
    xcb_input_gesture_pinch_begin_event_t e{};
    e.response_type = XCB_GE_GENERIC;
    e.extension = xcb_get_extension_data(c_, &xcb_input_id)->major_opcode;
    e.event_type = type;
    e.event = window_;
    e.scale = static_cast<xcb_input_fp1616_t>(scale * 65536.0);
    e.delta_angle = static_cast<xcb_input_fp1616_t>(turn * 65536.0);
    e.flags = flags;
    return e;
  }
  // The XInput event types the server delivers to the window for every master device.
  std::uint32_t selected() const {
    const Reply<xcb_input_xi_get_selected_events_reply_t> reply(
        xcb_input_xi_get_selected_events_reply(c_, xcb_input_xi_get_selected_events(c_, window_), nullptr));
    if (!reply) return 0;
    for (auto it = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); it.rem > 0;
         xcb_input_event_mask_next(&it)) {
      if (it.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && it.data->mask_len > 0) {
        return *xcb_input_event_mask_mask(it.data);
      }
    }
    return 0;
  }

  talvo::fixtures::Xvfb xvfb_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
};

TEST_F(X11Touch, AWindowHearsTheTouchEventsOfEachPhase) {
  EXPECT_TRUE(select_touch_and_pinch(c_, window_));
  struct Case {
    std::uint16_t type;
    TouchPhase phase;
  };
  for (const Case& k : std::vector<Case>{{XCB_INPUT_TOUCH_BEGIN, TouchPhase::Started},
                                         {XCB_INPUT_TOUCH_UPDATE, TouchPhase::Moved},
                                         {XCB_INPUT_TOUCH_END, TouchPhase::Ended}}) {
    const xcb_input_touch_begin_event_t e = event(k.type, 7, 12.5, 40.25);
    const auto touch = touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(e));
    ASSERT_TRUE(touch) << k.type;
    EXPECT_EQ(touch->first, window_);
    EXPECT_EQ(touch->second, (Touch{.phase = k.phase, .id = 7, .x = 12.5, .y = 40.25})) << k.type;
  }
}

TEST_F(X11Touch, TheServerSendsTheWindowItsTouchesAndPinches) {
  ASSERT_TRUE(select_touch_and_pinch(c_, window_));
  const std::uint32_t asked = XCB_INPUT_XI_EVENT_MASK_TOUCH_BEGIN | XCB_INPUT_XI_EVENT_MASK_TOUCH_UPDATE |
                              XCB_INPUT_XI_EVENT_MASK_TOUCH_END | 1u << XCB_INPUT_GESTURE_PINCH_BEGIN |
                              1u << XCB_INPUT_GESTURE_PINCH_UPDATE | 1u << XCB_INPUT_GESTURE_PINCH_END;
  EXPECT_EQ(selected(), asked);
}

// What the event loop hands the window for each pinch event of the server: the
// change of spread since the report before, and the turn (a start and an end
// always carry a rotation, an update only when the fingers turned).
TEST_F(X11Touch, APinchFromTheServerBecomesTheWindowsChangesOfSpreadAndTurn) {
  struct Case {
    const char* name;
    xcb_input_gesture_pinch_begin_event_t event;
    std::vector<WindowEvent> heard;
  };
  const std::vector<Case> cases{
      {"begin", pinch(XCB_INPUT_GESTURE_PINCH_BEGIN, 1.0, 0),
       {Pinch{.delta = 0, .phase = TouchPhase::Started}, Rotation{.delta = 0, .phase = TouchPhase::Started}}},
      {"spread by a quarter, turned", pinch(XCB_INPUT_GESTURE_PINCH_UPDATE, 1.25, 3.5),
       {Pinch{.delta = 0.25, .phase = TouchPhase::Moved}, Rotation{.delta = 3.5, .phase = TouchPhase::Moved}}},
      {"spread to a half, not turned", pinch(XCB_INPUT_GESTURE_PINCH_UPDATE, 1.5, 0),
       {Pinch{.delta = 0.25, .phase = TouchPhase::Moved}}},
      {"closed a little, turned back", pinch(XCB_INPUT_GESTURE_PINCH_UPDATE, 1.375, -2),
       {Pinch{.delta = -0.125, .phase = TouchPhase::Moved}, Rotation{.delta = -2, .phase = TouchPhase::Moved}}},
      {"lifted", pinch(XCB_INPUT_GESTURE_PINCH_END, 1.375, 0),
       {Pinch{.delta = 0, .phase = TouchPhase::Ended}, Rotation{.delta = 0, .phase = TouchPhase::Ended}}},
      {"a new pinch starts from its own spread", pinch(XCB_INPUT_GESTURE_PINCH_BEGIN, 1.0, 0),
       {Pinch{.delta = 0, .phase = TouchPhase::Started}, Rotation{.delta = 0, .phase = TouchPhase::Started}}},
      {"closed by a quarter", pinch(XCB_INPUT_GESTURE_PINCH_UPDATE, 0.75, 0), {Pinch{.delta = -0.25, .phase = TouchPhase::Moved}}},
      {"taken over by the system",
       pinch(XCB_INPUT_GESTURE_PINCH_END, 0.75, 0, XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED),
       {Pinch{.delta = 0, .phase = TouchPhase::Cancelled}, Rotation{.delta = 0, .phase = TouchPhase::Cancelled}}},
  };
  PinchTrack track;
  for (const Case& k : cases) {
    const auto report = pinch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(k.event));
    ASSERT_TRUE(report) << k.name;
    EXPECT_EQ(report->first, window_) << k.name;
    EXPECT_EQ(track.take(report->second), k.heard) << k.name;
  }
}

TEST_F(X11Touch, OtherEventsCarryNoTouch) {
  const xcb_input_touch_begin_event_t motion = event(XCB_INPUT_MOTION, 7, 1, 1);
  EXPECT_FALSE(touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(motion)));
  xcb_input_touch_begin_event_t other = event(XCB_INPUT_TOUCH_BEGIN, 7, 1, 1);
  other.extension = static_cast<std::uint8_t>(other.extension + 1);
  EXPECT_FALSE(touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(other)));
  xcb_generic_event_t expose{};
  expose.response_type = XCB_EXPOSE;
  EXPECT_FALSE(touch_of(c_, expose));
  // A swipe of the fingers, and a touch, are no pinch; a pinch is no touch.
  const xcb_input_gesture_pinch_begin_event_t swipe = pinch(XCB_INPUT_GESTURE_SWIPE_BEGIN, 1, 0);
  EXPECT_FALSE(pinch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(swipe)));
  const xcb_input_touch_begin_event_t touch = event(XCB_INPUT_TOUCH_BEGIN, 7, 1, 1);
  EXPECT_FALSE(pinch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(touch)));
  const xcb_input_gesture_pinch_begin_event_t begin = pinch(XCB_INPUT_GESTURE_PINCH_BEGIN, 1, 0);
  EXPECT_FALSE(touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(begin)));
  EXPECT_FALSE(pinch_of(c_, expose));
}

}  // namespace
}  // namespace kelp::platform::x11
