// The touchpad's pinch on Wayland: the compositor's begin, update and end of a pinch
// over one of our windows become that window's pinch and rotation events.
#include <pointer-gestures-unstable-v1-client-protocol.h>

#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

Connection& pinch_conn(void* data) { return *static_cast<Connection*>(data); }

// Drops the report when no window of ours has the pinch. The window is forgotten only after the
// final events are delivered, so they still reach it.
void report_pinch(Connection& c, const PinchReport& report) {
  PointerPinch& p = c.pointer.pinch;
  if (!p.window) return;
  for (WindowEvent& e : p.track.take(report)) c.deliver(*p.window, std::move(e));
  if (report.phase == TouchPhase::Ended || report.phase == TouchPhase::Cancelled) p.window.reset();
}

void on_pinch_begin(void* data, zwp_pointer_gesture_pinch_v1*, std::uint32_t serial, std::uint32_t,
                    wl_surface* surface, std::uint32_t) {
  Connection& c = pinch_conn(data);
  c.last_serial = serial;
  const WaylandWindow* w = c.window(surface);
  // A pinch over a foreign or vanished surface clears the window, and its updates and end are then
  // ignored. An id is kept, not a pointer, so a window closed in mid-pinch leaves nothing
  // dangling.
  c.pointer.pinch.window = w != nullptr ? std::optional(w->id()) : std::nullopt;
  report_pinch(c, {.phase = TouchPhase::Started, .scale = 1.0, .turn = 0});
}
// Scale and rotation are 24.8 fixed point: a raw scale of 384 is 1.5.
void on_pinch_update(void* data, zwp_pointer_gesture_pinch_v1*, std::uint32_t, wl_fixed_t, wl_fixed_t,
                     wl_fixed_t scale, wl_fixed_t rotation) {
  report_pinch(pinch_conn(data), {.phase = TouchPhase::Moved,
                                  .scale = wl_fixed_to_double(scale),
                                  .turn = wl_fixed_to_double(rotation)});
}
void on_pinch_end(void* data, zwp_pointer_gesture_pinch_v1*, std::uint32_t serial, std::uint32_t,
                  std::int32_t cancelled) {
  Connection& c = pinch_conn(data);
  c.last_serial = serial;
  // The end event brings no scale, so none is reported.
  report_pinch(c, {.phase = cancelled != 0 ? TouchPhase::Cancelled : TouchPhase::Ended, .scale = std::nullopt,
                   .turn = 0});
}

const zwp_pointer_gesture_pinch_v1_listener pinch_listener{
    .begin = on_pinch_begin,
    .update = on_pinch_update,
    .end = on_pinch_end,
};

}  // namespace

// Needs both the gestures global and the pointer, which may turn up in either order, so it does
// nothing until both are there. Calling it again keeps the gesture that exists.
void Connection::ensure_pinch() {
  if (pointer_gestures == nullptr || pointer.pointer == nullptr || pointer.pinch.gesture != nullptr) return;
  pointer.pinch.gesture = zwp_pointer_gestures_v1_get_pinch_gesture(pointer_gestures, pointer.pointer);
  zwp_pointer_gesture_pinch_v1_add_listener(pointer.pinch.gesture, &pinch_listener, this);
}

// Has to run before the wl_pointer is destroyed. The whole pinch state is reset, so a pinch in
// progress ends without a closing event.
void Connection::release_pinch() {
  if (pointer.pinch.gesture != nullptr) zwp_pointer_gesture_pinch_v1_destroy(pointer.pinch.gesture);
  pointer.pinch = PointerPinch{};
}

}  // namespace kelp::platform::wayland
