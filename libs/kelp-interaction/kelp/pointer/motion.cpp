// Pointer movement with its drag steps, leaving the window, cancelling every
// pointer interaction, and ending a drag early.

#include <cmath>
#include <optional>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/rect_box.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/drop/drop.h"
#include "kelp/input/hover/hover.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/queue.h"
#include "kelp/input/view.h"
#include "kelp/runtime/reads/turn.h"
#include "kelp/window_state/window_state.h"
#include "kelp/input/links/links.h"
#include "kelp/selection/pointer.h"

namespace kelp::pointer {
namespace {

using runtime::EventKind;

// Half-open, so a point on the shared edge of two adjoining rectangles belongs to one of them: x =
// 100 is outside 0 to 100 and inside 100 to 200.
bool inside(const commit::Rect& r, el::Point p) { return r.x0 <= p.x && p.x < r.x1 && r.y0 <= p.y && p.y < r.y1; }

bool region_contains(const input::HitView& v, const window_state::HitRegion& r, el::Point p) {
  return v.painted->layers.empty() ? inside(r.rect, p) : input::hit::keyed_rect_contains(v, r.id, r.rect, p);
}

// `on_drag` is the element's unless a drag-out takes the element's drags.
bool dragged(const window_state::PointerState& ptr, const el::Handlers& h) {
  // `drag_step` and `end_drag` share this rule, so an element that is sent no moves is sent no end
  // either.
  return h.on_drag && !(ptr.drag_out_supported && h.drag_out);
}

// Queues a move for every listening region under the point, not just the topmost, each with the
// point in its own node's coordinates.
void queue_move_listeners(window_state::WindowState& rt, const input::HitView& v, el::Point p) {
  for (const window_state::HitRegion& r : v.painted->hit_regions) {
    if (!region_contains(v, r, p)) continue;
    const auto it = v.painted->index.find(r.id);
    // The painted index may name a node beyond the current list; such a region is skipped instead
    // of read out of bounds.
    if (it == v.painted->index.end() || it->second >= v.nodes.size()) continue;
    const commit::FlatNode& n = v.nodes[it->second];
    if (!input::handlers_of(n).on_pointer_move_local) continue;
    runtime::InputEvent e(EventKind::pointer_move, n.key_path);
    e.local = input::hit::to_local(v, it->second, p);
    e.point = p;
    rt.events.push(std::move(e));
  }
}

// Hands the press to the window host as a drag to other applications.
bool start_drag_out(window_state::WindowState& rt, const input::HitView& v) {
  window_state::PointerState& ptr = rt.input.pointer;
  // Disarmed before anything can fail: a provider with nothing to give is asked once per press,
  // not again at each further movement. On failure the caller carries on with the press as it was.
  ptr.drag_out_armed = false;
  const std::optional<std::uint32_t> i = input::hit::find_by_key(v, ptr.press->key);
  if (!i) return false;
  const auto provider = input::handlers_of(v.nodes[*i]).drag_out;
  if (!provider) return false;
  std::shared_ptr<const el::DragPayload> data = provider(rt.handler_states());
  if (!data || data->items.empty()) return false;
  const commit::Rect r = input::links::node_rect(v, *i);
  // None when clipped away wholly: the drag then names an empty part at its corner.
  const std::optional<commit::Rect> seen = input::links::visible_rect(v, *i);
  input::trace(rt, "\tdrag-out " + ptr.press->key);
  flush_drag_out(rt);
  queue_key_event(rt, EventKind::drag_start, ptr.press->key);
  ptr.pending_drag_out = window_state::DragOut{
      .key = ptr.press->key,
      .data = std::move(data),
      .visible = seen ? commit::box_of(*seen) : el::Rect{.x = r.x0, .y = r.y0},
      .rect = commit::box_of(r),
      .press_point = ptr.press_point};
  // The pending drag has copied the key and press point by now. The press must be gone before
  // `leave`, which would otherwise only note the leave for later.
  ptr.press.reset();
  ptr.press_inside = false;
  leave(rt);
  return true;
}

// True when any of the node's hit regions holds the point. The layout rectangle stands in only for
// a node that has no region, and only while the regions are not stale; otherwise the answer is
// false.
bool inside_pressed(const window_state::WindowState& rt, const input::HitView& v, std::uint32_t node, el::Point p) {
  const commit::NodeId id = v.nodes[node].id;
  bool has_region = false;
  for (const window_state::HitRegion& r : v.painted->hit_regions) {
    if (r.id != id) continue;
    has_region = true;
    if (region_contains(v, r, p)) return true;
  }
  return !has_region && !rt.input.regions_stale && inside(v.nodes[node].rect, p);
}

// One step of the press in progress; the caller makes sure there is one. A drag-out is tried first
// because it ends the press, and nothing below may then touch `ptr.press`. After that the step
// splits: element presses queue drag moves, while field presses queue edit drags.
void drag_step(window_state::WindowState& rt, bool real_move, el::Point p, bool changed) {
  window_state::PointerState& ptr = rt.input.pointer;
  const input::HitView v = input::hit_view(rt);
  const float dx = p.x - ptr.press_point.x, dy = p.y - ptr.press_point.y;
  // Compares squared straight-line distances: with a threshold of 4, a movement of (3, 3) gives 18
  // > 16 and starts the drag. The slop below is tested per axis instead.
  if (ptr.drag_out_armed && dx * dx + dy * dy > ptr.drag_out_threshold * ptr.drag_out_threshold) {
    if (start_drag_out(rt, v)) return;
  }
  // Beyond the slop the press is a drag: it is no longer held still.
  if (std::abs(dx) > window_state::kSlop || std::abs(dy) > window_state::kSlop) {
    // Stays set when the pointer comes back to the press point; the next press clears it in
    // `button`.
    ptr.moved_beyond_slop = true;
    rt.held_press.reset();
  }
  if (rt.selection.state.dragging) selection::drag(rt, v, p);
  if (!ptr.presses.active) {
    const std::optional<std::uint32_t> i = input::hit::find_by_key(v, ptr.press->key);
    // A scroll during the press keeps this false for every later movement, even back over the
    // element.
    if (changed) ptr.press_inside = !ptr.scrolled_during_press && i && inside_pressed(rt, v, *i, p);
    if (i && real_move && dragged(ptr, input::handlers_of(v.nodes[*i])))
      queue_drag(rt, el::DragPhase::move, p, ptr.press->cancelled);
    return;
  }
  if (!real_move) return;
  // Forgets the last field press, so that a press after a drag does not build on it.
  if (std::abs(dx) > window_state::kSlop || std::abs(dy) > window_state::kSlop) ptr.presses.last.reset();
  const std::optional<std::uint32_t> f =
      ptr.presses.target ? input::hit::find_by_key(v, *ptr.presses.target) : std::nullopt;
  if (f && v.nodes[*f].edit) {
    ptr.presses.pending.push_back({.key = v.nodes[*f].key_path, .phase = window_state::EditPhase::drag, .count = 1});
    queue_field_pointer(rt, v.nodes[*f], p);
    return;
  }
  // The field is gone or no longer editable, so later movements have nothing to edit.
  ptr.presses.cancel_target();
}

}  // namespace

// Stores the new position first, then queues move listeners, updates hover and runs the drag step.
// The order matters: `changed` needs the old position, and a drag step may end the press and call
// `leave`, which must come after hover has seen the point.
void motion(window_state::WindowState& rt, bool real_move, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  window_state::HoverState& hover = rt.input.hover;
  const el::Point p{x, y};
  // NaN never equals itself, so an unknown coordinate counts as a change.
  const bool changed = !ptr.inside || !(ptr.pos.x == x) || !(ptr.pos.y == y);
  if (changed) {
    hover.press_rest = false;
    if (!hover.motion_override && input::motion::any_active(rt)) hover.motion_override = true;
    hover.moving = false;
  }
  ptr.inside = true;
  ptr.pos = p;
  // Coming back into the viewport calls off a leave noted during a press, so the release will not
  // act on it.
  if (0 <= x && x < rt.viewport[0] && 0 <= y && y < rt.viewport[1]) ptr.leave_deferred = false;
  queue_move_listeners(rt, input::hit_view(rt), p);
  input::hover::after_paint(rt, p);
  if (ptr.press) drag_step(rt, real_move, p, changed);
}

void defer_move(window_state::WindowState& rt, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  // Deferral counts as on when either of the two values is nonzero.
  if (ptr.press && (ptr.move_deferral[0] != 0 || ptr.move_deferral[1] != 0)) {
    ptr.pending_move = el::Point{x, y};
    return;
  }
  motion(rt, true, x, y);
}

void take_pending_move(window_state::WindowState& rt) {
  const std::optional<el::Point> p = std::exchange(rt.input.pointer.pending_move, std::nullopt);
  if (p) motion(rt, true, p->x, p->y);
}

void leave(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  ++ptr.generation;
  // A move still held back would otherwise put the pointer inside again after it has left.
  ptr.pending_move.reset();
  rt.wheel_cancel();
  // With no button held the leave takes effect now. During a press it is only noted: the position
  // and hover target stay, so the drag goes on, and `release` finishes the leave.
  if (!ptr.press && !ptr.secondary_press) {
    ptr.inside = false;
    rt.input.hover.target.reset();
    ptr.leave_deferred = false;
    input::hover::refresh(rt);
    return;
  }
  ptr.leave_deferred = true;
}

bool end_drag(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  // Presses in a text field are not element drags; they are left untouched here.
  if (ptr.presses.active || !ptr.press) return false;
  const commit::FlatNode* n = input::live_node(rt, ptr.press->key);
  if (n == nullptr || !dragged(ptr, input::handlers_of(*n))) return false;
  const el::Point p = ptr.inside ? ptr.pos : ptr.press_point;
  queue_drag(rt, el::DragPhase::end, p, true);
  ptr.press.reset();
  rt.held_press.reset();
  ptr.press_inside = false;
  ptr.double_press_pending = false;
  ptr.drag_out_armed = false;
  rt.selection.state.dragging = false;
  return true;
}

void release(window_state::WindowState& rt) {
  // Must run while the press is still recorded, since `end_drag` finds the element through it.
  // Cleared first, the element would never hear the end of its drag.
  end_drag(rt);
  window_state::PointerState& ptr = rt.input.pointer;
  ptr.press.reset();
  ptr.secondary_press.reset();
  ptr.press_inside = false;
  ptr.double_press_pending = false;
  ptr.drag_out_armed = false;
  ptr.presses.active = false;
  ptr.presses.cancel_target();
  rt.held_press.reset();
  // Both presses are gone by now, so this `leave` takes effect at once, and it refreshes hover
  // itself.
  if (std::exchange(ptr.leave_deferred, false)) {
    leave(rt);
    return;
  }
  input::hover::refresh(rt);
}

void cancel(window_state::WindowState& rt) {
  end_drag(rt);
  flush_drag_out(rt);
  window_state::PointerState& ptr = rt.input.pointer;
  ptr.drag_out_armed = false;
  rt.selection.state.dragging = false;
  ptr.presses.reset();
  ptr.press.reset();
  ptr.secondary_press.reset();
  ptr.press_inside = false;
  // With the presses cleared this is not deferred: the pointer counts as outside until the next
  // motion, even if it still rests over the window.
  leave(rt);
  input::drop::hover_clear(rt);
}

}  // namespace kelp::pointer
