// The seat's touch screen: each finger's down, motion and up, and the compositor's
// cancel, become `Touch` events of the window the finger came down on, in its pixels.
#include "kelp/platform/wayland/connection.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

// The listener's user data is the Connection that bound the touch object.
Connection& touch_conn(void* data) { return *static_cast<Connection*>(data); }

void deliver_touch(Connection& c, TouchPhase phase, std::int32_t id, const TouchPoint& p) {
  c.deliver(p.window, Touch{.phase = phase, .id = static_cast<std::uint32_t>(id), .x = p.x, .y = p.y});
}

// The serial is kept even when the surface is not one of ours. Such a finger gets no entry in the
// table, so its later motion and up are dropped. The scale is stored with the finger and used
// until it lifts: a surface position of 10.5 at scale 2 is pixel 21.
void on_down(void* data, wl_touch*, std::uint32_t serial, std::uint32_t, wl_surface* surface, std::int32_t id,
             wl_fixed_t x, wl_fixed_t y) {
  Connection& c = touch_conn(data);
  c.last_serial = serial;
  const WaylandWindow* w = c.window(surface);
  if (w == nullptr) return;
  const double scale = w->scale_factor();
  const TouchPoint p{.window = w->id(), .scale = scale, .x = wl_fixed_to_double(x) * scale,
                     .y = wl_fixed_to_double(y) * scale};
  c.touch.down[id] = p;
  deliver_touch(c, TouchPhase::Started, id, p);
}
// wl_touch's up event has no position, so the last stored point is reported. It is copied out
// before the erase, which would leave a reference dangling.
void on_up(void* data, wl_touch*, std::uint32_t serial, std::uint32_t, std::int32_t id) {
  Connection& c = touch_conn(data);
  c.last_serial = serial;
  const auto found = c.touch.down.find(id);
  if (found == c.touch.down.end()) return;
  const TouchPoint p = found->second;
  c.touch.down.erase(found);
  deliver_touch(c, TouchPhase::Ended, id, p);
}
void on_motion(void* data, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
  Connection& c = touch_conn(data);
  const auto found = c.touch.down.find(id);
  if (found == c.touch.down.end()) return;
  // Updated in place, so that a later up or cancel reports the newest position.
  TouchPoint& p = found->second;
  p.x = wl_fixed_to_double(x) * p.scale;
  p.y = wl_fixed_to_double(y) * p.scale;
  deliver_touch(c, TouchPhase::Moved, id, p);
}
void on_frame(void*, wl_touch*) {}
// The compositor took every finger over (a gesture of its own).
void on_cancel(void* data, wl_touch*) {
  // The exchange empties the table before the first delivery, so the fingers are already forgotten
  // while the window handles the cancellation.
  Connection& c = touch_conn(data);
  for (const auto& [id, p] : std::exchange(c.touch.down, {})) deliver_touch(c, TouchPhase::Cancelled, id, p);
}
void on_shape(void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {}
void on_orientation(void*, wl_touch*, std::int32_t, wl_fixed_t) {}

const wl_touch_listener touch_listener{
    .down = on_down,
    .up = on_up,
    .motion = on_motion,
    .frame = on_frame,
    .cancel = on_cancel,
    .shape = on_shape,
    .orientation = on_orientation,
};

}  // namespace

// Repeating the same capability changes nothing. On loss, resetting the whole record drops the
// released proxy along with its fingers, so a touch screen that returns is bound afresh.
void Connection::on_touch_capability(bool present) {
  if (present && touch.touch == nullptr) {
    touch.touch = wl_seat_get_touch(seat);
    wl_touch_add_listener(touch.touch, &touch_listener, this);
  } else if (!present && touch.touch != nullptr) {
    wl_touch_release(touch.touch);
    touch = Touches{};
  }
}

}  // namespace kelp::platform::wayland
