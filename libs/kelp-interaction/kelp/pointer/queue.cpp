/*
 * Builds input events from the pointer state and pushes them onto rt.events, where they wait in
 * the order they were queued. Drag events read the press record and so need a live press; the
 * other events carry a key and at most a point. Nothing here calls a handler.
 */
#include "kelp/pointer/queue.h"

#include <cmath>
#include <limits>

#include "base/saturating.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
std::optional<std::array<std::int32_t, 2>> device_point(const window_state::WindowState& rt, el::Point p) {
  const auto& origin = rt.input.device_origin;
  if (!origin) return std::nullopt;
  // With scale 1.5 and an origin of 100, a coordinate of 10.5 gives 15.75, rounds to 16 and ends
  // at 116. Both the cast and the addition saturate, so a far-off point stays at the limit instead
  // of wrapping.
  const auto axis = [&](float v, std::int32_t o) {
    return base::add_saturated(
        base::saturate_cast<std::int32_t>(std::round(static_cast<double>(v) * static_cast<double>(rt.scale))), o);
  };
  return std::array{axis(p.x, (*origin)[0]), axis(p.y, (*origin)[1])};
}

void queue_key_event(window_state::WindowState& rt, runtime::EventKind kind, std::string key) {
  rt.events.push(runtime::InputEvent(kind, std::move(key)));
}

void queue_drag_end(window_state::WindowState& rt, std::string key) {
  runtime::InputEvent e(runtime::EventKind::drag_end, std::move(key));
  e.sub_kind = static_cast<std::uint8_t>(input::DragOutcome::cancelled);
  rt.events.push(std::move(e));
}

runtime::InputEvent drag_event(const window_state::WindowState& rt, el::DragPhase phase, el::Point p, bool cancelled) {
  const window_state::PointerState& ptr = rt.input.pointer;
  // The press must be set, since it is dereferenced unchecked. That is why button_release puts the
  // record back into ptr.press before it queues the end of a drag.
  const window_state::PressRecord& press = *ptr.press;
  el::DragRecord r;
  r.phase = phase;
  r.cancelled = cancelled;
  r.dx = p.x - ptr.press_point.x;
  r.dy = p.y - ptr.press_point.y;
  if (const auto device = device_point(rt, p)) {
    r.screen_known = true;
    r.screen_x = (*device)[0];
    r.screen_y = (*device)[1];
  }
  const input::HitView v = input::hit_view(rt);
  // The element is looked up by key because its node index can change between commits. When it is
  // no longer found, the local point falls back to the window point.
  const std::optional<std::uint32_t> n = input::hit::find_by_key(v, press.key);
  r.local = n ? input::hit::to_local(v, *n, p) : p;
  r.width = press.size[0];
  r.height = press.size[1];
  r.start_local = press.local;
  r.click_count = static_cast<std::uint32_t>(press.click_count);
  r.window = p;
  runtime::InputEvent e(runtime::EventKind::drag, press.key);
  e.point = p;
  e.payload = std::make_unique<input::DragEventPayload>(r, press.button);
  return e;
}

void queue_drag(window_state::WindowState& rt, el::DragPhase phase, el::Point p, bool cancelled) {
  rt.events.push(drag_event(rt, phase, p, cancelled));
}

void queue_field_pointer(window_state::WindowState& rt, const commit::FlatNode& n, el::Point p) {
  runtime::InputEvent e(runtime::EventKind::field_pointer, n.key_path);
  e.point = p;
  // With p.x 50, rect.x0 30 and a left inset of 8, the local x is 12. A point on the inset itself
  // gives a negative value.
  e.local = {.x = p.x - (n.rect.x0 + n.insets.left), .y = p.y - (n.rect.y0 + n.insets.top)};
  rt.events.push(std::move(e));
}

void flush_drag_out(window_state::WindowState& rt) {
  // Emptying the slot first means a second flush queues nothing.
  std::optional<window_state::DragOut> out = std::exchange(rt.input.pointer.pending_drag_out, std::nullopt);
  if (out) queue_drag_end(rt, std::move(out->key));
}

}  // namespace kelp::pointer
