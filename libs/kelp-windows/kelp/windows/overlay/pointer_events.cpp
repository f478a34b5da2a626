/*
 * Turns one raw XCB event into zero or more overlay input events appended to a vector. translate
 * filters by origin and mode, then dispatches on the event type; button handles presses and
 * releases. No state is kept between calls: whether a drag is under way is read from the button
 * mask that the leave event carries.
 */
#include "kelp/windows/overlay/pointer_events.h"

#include <optional>

namespace kelp::windows::overlay {
namespace {

constexpr std::uint8_t kSentByClient = 0x80;
constexpr std::uint16_t kButtons123 = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3;

PointerMove at(std::int16_t x, std::int16_t y, float scale) {
  return {.x = static_cast<float>(x) / scale, .y = static_cast<float>(y) / scale};
}

// Buttons other than 1 and 3, such as the middle button and the wheel, give none, and button then
// appends nothing for them, not even a move.
std::optional<OverlayButton> button_of(xcb_button_t detail) {
  if (detail == 1) return OverlayButton::Primary;
  if (detail == 3) return OverlayButton::Secondary;
  return std::nullopt;
}

// Event coordinates are relative to the window, so the valid range is 0 up to but not including
// the width or height.
bool outside(std::int16_t x, std::int16_t y, const PointerFrame& frame) {
  return x < 0 || y < 0 || x >= frame.width || y >= frame.height;
}

void button(const xcb_button_press_event_t& e, bool pressed, const PointerFrame& frame,
            std::vector<OverlayInputEvent>& out) {
  const auto which = button_of(e.detail);
  if (!which) return;
  // The move goes first so that the button event applies at the position where it happened.
  out.push_back(at(e.event_x, e.event_y, frame.scale));
  out.push_back(PointerButton{.button = *which, .pressed = pressed});
  // A release away from the window ends a drag that left it.
  if (!pressed && outside(e.event_x, e.event_y, frame)) out.push_back(PointerLeave{});
}

}  // namespace

void translate(const xcb_generic_event_t& event, const PointerFrame& frame, std::vector<OverlayInputEvent>& out) {
  if ((event.response_type & kSentByClient) != 0) return;
  if (frame.mode == InputMode::PassThrough) return;
  switch (event.response_type & ~kSentByClient) {
    case XCB_MOTION_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      out.push_back(at(e.event_x, e.event_y, frame.scale));
      return;
    }
    case XCB_ENTER_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
      out.push_back(at(e.event_x, e.event_y, frame.scale));
      return;
    }
    case XCB_LEAVE_NOTIFY: {
      // Leaving while a button is held is the start of a drag, not an exit.
      const auto& e = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
      // The leave withheld here is supplied by button when a release lands outside the window.
      if ((e.state & kButtons123) == 0) out.push_back(PointerLeave{});
      return;
    }
    case XCB_BUTTON_PRESS:
      button(reinterpret_cast<const xcb_button_press_event_t&>(event), true, frame, out);
      return;
    case XCB_BUTTON_RELEASE:
      // XCB declares the release event as the same structure as the press, so one handler serves
      // both.
      button(reinterpret_cast<const xcb_button_press_event_t&>(event), false, frame, out);
      return;
    default: return;
  }
}

}  // namespace kelp::windows::overlay
