#include "kelp/platform/x11/touch.h"

#include <xcb/xinput.h>

#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {
namespace {

// XInput's extension number on this connection; none without XInput.
std::optional<std::uint8_t> xinput_opcode(xcb_connection_t* c) {
  const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
  if (xi == nullptr || xi->present == 0) return std::nullopt;
  return xi->major_opcode;
}

std::optional<TouchPhase> phase_of(std::uint16_t event_type) {
  switch (event_type) {
    case XCB_INPUT_TOUCH_BEGIN: return TouchPhase::Started;
    case XCB_INPUT_TOUCH_UPDATE: return TouchPhase::Moved;
    case XCB_INPUT_TOUCH_END: return TouchPhase::Ended;
    default: return std::nullopt;
  }
}

// The phase of a pinch event; none for other events, which are shorter: nothing
// past their type is read.
std::optional<TouchPhase> pinch_phase(const xcb_ge_generic_event_t& event) {
  switch (event.event_type) {
    case XCB_INPUT_GESTURE_PINCH_BEGIN: return TouchPhase::Started;
    case XCB_INPUT_GESTURE_PINCH_UPDATE: return TouchPhase::Moved;
    case XCB_INPUT_GESTURE_PINCH_END: {
      const auto& end = reinterpret_cast<const xcb_input_gesture_pinch_end_event_t&>(event);
      return (end.flags & XCB_INPUT_GESTURE_PINCH_EVENT_FLAGS_GESTURE_PINCH_CANCELLED) != 0 ? TouchPhase::Cancelled
                                                                                              : TouchPhase::Ended;
    }
    default: return std::nullopt;
  }
}

// The XInput event of `event`, when it is one of this connection's.
const xcb_ge_generic_event_t* xinput_event(xcb_connection_t* c, const xcb_generic_event_t& event) {
  if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return nullptr;
  const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (generic.extension != xinput_opcode(c)) return nullptr;
  return &generic;
}

// The event mask bit of an XInput event type.
constexpr std::uint32_t bit(std::uint32_t event_type) { return 1u << event_type; }

// A 16.16 fixed-point coordinate.
double from_fixed(xcb_input_fp1616_t v) { return static_cast<double>(v) / 65536.0; }

}  // namespace

bool select_touch_and_pinch(xcb_connection_t* c, xcb_window_t window) {
  if (!xinput_opcode(c)) return false;
  // The server answers with the lower of its version and ours.
  const Reply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 4), nullptr));
  if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
    return false;
  }
  std::uint32_t bits = XCB_INPUT_XI_EVENT_MASK_TOUCH_BEGIN | XCB_INPUT_XI_EVENT_MASK_TOUCH_UPDATE |
                       XCB_INPUT_XI_EVENT_MASK_TOUCH_END;
  if (version->major_version > 2 || version->minor_version >= 4) {
    bits |= bit(XCB_INPUT_GESTURE_PINCH_BEGIN) | bit(XCB_INPUT_GESTURE_PINCH_UPDATE) | bit(XCB_INPUT_GESTURE_PINCH_END);
  }
  struct {
    xcb_input_event_mask_t head;
    std::uint32_t bits;
  } mask{{.deviceid = XCB_INPUT_DEVICE_ALL_MASTER, .mask_len = 1}, bits};
  const Reply<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_input_xi_select_events_checked(c, window, 1, &mask.head)));
  return !error;
}

std::optional<std::pair<xcb_window_t, Touch>> touch_of(xcb_connection_t* c, const xcb_generic_event_t& event) {
  const xcb_ge_generic_event_t* generic = xinput_event(c, event);
  if (generic == nullptr) return std::nullopt;
  const std::optional<TouchPhase> phase = phase_of(generic->event_type);
  if (!phase) return std::nullopt;
  // Begin, update and end share the layout of the begin event.
  const auto& e = reinterpret_cast<const xcb_input_touch_begin_event_t&>(event);
  return std::pair{e.event, Touch{.phase = *phase, .id = e.detail, .x = from_fixed(e.event_x), .y = from_fixed(e.event_y)}};
}

std::optional<std::pair<xcb_window_t, PinchReport>> pinch_of(xcb_connection_t* c, const xcb_generic_event_t& event) {
  const xcb_ge_generic_event_t* generic = xinput_event(c, event);
  if (generic == nullptr) return std::nullopt;
  const std::optional<TouchPhase> phase = pinch_phase(*generic);
  if (!phase) return std::nullopt;
  // Begin, update and end share the layout of the begin event.
  const auto& e = reinterpret_cast<const xcb_input_gesture_pinch_begin_event_t&>(event);
  return std::pair{e.event, PinchReport{.phase = *phase, .scale = from_fixed(e.scale), .turn = from_fixed(e.delta_angle)}};
}

}  // namespace kelp::platform::x11
