/*
 * Builds core-protocol events in memory, runs each through `translate` with a `PointerFrame`, and
 * compares the whole resulting list, so both the events and their order count. No X server takes
 * part. The table covers scaling, the surface's edges, leaves during a drag, ignored buttons, the
 * input modes and sent events.
 */
#include "kelp/windows/overlay/pointer_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kelp::windows::overlay {
namespace {

// The bit the X server sets in `response_type` on events that came through SendEvent. With it set,
// the motion, press and leave below yield nothing.
constexpr std::uint8_t kSent = 0x80;

// Every pointer event of the core protocol shares this layout.
xcb_generic_event_t event(std::uint8_t type, std::int16_t x, std::int16_t y, std::uint8_t detail = 0,
                          std::uint16_t state = 0) {
  xcb_button_press_event_t e{};
  e.response_type = type;
  e.detail = detail;
  e.event_x = x;
  e.event_y = y;
  e.state = state;
  xcb_generic_event_t g{};
  // The assertion keeps the copy inside `g`; bytes of `g` beyond the press event stay zero.
  static_assert(sizeof e <= sizeof g);
  std::memcpy(&g, &e, sizeof e);
  return g;
}

TEST(OverlayInputEvents, TranslatesTheWindowsPointerEvents) {
  // Width and height are in pixels, like the event's coordinates, and the scale divides only the
  // result: x 199 is inside and becomes 99.5, while x 200 is already outside.
  const PointerFrame frame{.width = 200, .height = 100, .scale = 2, .mode = InputMode::Whole};
  using Events = std::vector<OverlayInputEvent>;
  const PointerButton primary_down{.button = OverlayButton::Primary, .pressed = true};
  const PointerButton secondary_up{.button = OverlayButton::Secondary, .pressed = false};
  struct Case {
    const char* name;
    xcb_generic_event_t event;
    PointerFrame frame;
    // Order matters: a press or release first moves the pointer, then reports the button. A
    // release outside ends with the leave, as the leave during the drag gave no event.
    Events expected;
  };
  const std::vector<Case> cases = {
      {"motion in points", event(XCB_MOTION_NOTIFY, 30, 50), frame, {PointerMove{15, 25}}},
      {"enter moves", event(XCB_ENTER_NOTIFY, 4, 6), frame, {PointerMove{2, 3}}},
      {"leave", event(XCB_LEAVE_NOTIFY, -1, 6), frame, {PointerLeave{}}},
      {"a leave with button 1 held is a drag", event(XCB_LEAVE_NOTIFY, -1, 6, 0, XCB_BUTTON_MASK_1), frame, {}},
      {"a leave with button 3 held too", event(XCB_LEAVE_NOTIFY, -1, 6, 0, XCB_BUTTON_MASK_3), frame, {}},
      {"a leave with only button 4 held", event(XCB_LEAVE_NOTIFY, -1, 6, 0, XCB_BUTTON_MASK_4), frame, {PointerLeave{}}},
      {"primary press", event(XCB_BUTTON_PRESS, 10, 20, 1), frame, {PointerMove{5, 10}, primary_down}},
      {"middle button ignored", event(XCB_BUTTON_PRESS, 10, 20, 2), frame, {}},
      {"wheel ignored", event(XCB_BUTTON_PRESS, 10, 20, 4), frame, {}},
      {"release inside", event(XCB_BUTTON_RELEASE, 199, 99, 3), frame, {PointerMove{99.5f, 49.5f}, secondary_up}},
      {"release at the right edge is outside", event(XCB_BUTTON_RELEASE, 200, 10, 3), frame,
       {PointerMove{100, 5}, secondary_up, PointerLeave{}}},
      {"release above is outside", event(XCB_BUTTON_RELEASE, 10, -3, 3), frame,
       {PointerMove{5, -1.5f}, secondary_up, PointerLeave{}}},
      {"key events are not pointer input", event(XCB_KEY_PRESS, 1, 1, 38), frame, {}},
      {"pass-through drops everything", event(XCB_MOTION_NOTIFY, 30, 50),
       PointerFrame{.width = 200, .height = 100, .scale = 2, .mode = InputMode::PassThrough}, {}},
      {"regions take input", event(XCB_MOTION_NOTIFY, 30, 50),
       PointerFrame{.width = 200, .height = 100, .scale = 2, .mode = InputMode::Regions}, {PointerMove{15, 25}}},
      {"a sent motion", event(XCB_MOTION_NOTIFY | kSent, 30, 50), frame, {}},
      {"a sent press", event(XCB_BUTTON_PRESS | kSent, 10, 20, 1), frame, {}},
      {"a sent leave", event(XCB_LEAVE_NOTIFY | kSent, -1, 6), frame, {}},
  };
  for (const auto& c : cases) {
    // Empty for each case, so `expected` is all that one event produces.
    Events out;
    translate(c.event, c.frame, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
