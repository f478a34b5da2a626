// Touch events on X11: a window asks a real X server (Xvfb, which speaks XInput 2.2) for
// touch events, and the server's touch events of each phase become the window's touch,
// its position taken from XInput's fixed-point coordinates; other events are none.
#include "kelp/platform/x11/touch.h"

#include <gtest/gtest.h>

#include <xcb/xinput.h>

#include <vector>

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

  talvo::fixtures::Xvfb xvfb_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t window_ = 0;
};

TEST_F(X11Touch, AWindowHearsTheTouchEventsOfEachPhase) {
  EXPECT_TRUE(select_touch(c_, window_));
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

TEST_F(X11Touch, OtherEventsCarryNoTouch) {
  const xcb_input_touch_begin_event_t motion = event(XCB_INPUT_MOTION, 7, 1, 1);
  EXPECT_FALSE(touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(motion)));
  xcb_input_touch_begin_event_t other = event(XCB_INPUT_TOUCH_BEGIN, 7, 1, 1);
  other.extension = static_cast<std::uint8_t>(other.extension + 1);
  EXPECT_FALSE(touch_of(c_, reinterpret_cast<const xcb_generic_event_t&>(other)));
  xcb_generic_event_t expose{};
  expose.response_type = XCB_EXPOSE;
  EXPECT_FALSE(touch_of(c_, expose));
}

}  // namespace
}  // namespace kelp::platform::x11
