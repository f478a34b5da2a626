// The release of the primary button: the end of a drag, the link, the press
// and the double press that the press prepared.

#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flat_tree.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/dispatch/payloads.h"
#include "kelp/input/hover/hover.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/queue.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/pointer.h"

namespace kelp::pointer {
namespace {

using runtime::EventKind;

void queue_press(window_state::WindowState& rt, const window_state::PressRecord& press) {
  runtime::InputEvent e(EventKind::press, press.key);
  e.word = input::button_word(press.button);
  rt.events.push(std::move(e));
}

// Runs a leave that waited for the press to end, or one the release point calls for.
void finish_leave(window_state::WindowState& rt, bool leave_was_deferred) {
  window_state::PointerState& ptr = rt.input.pointer;
  ptr.leave_deferred = leave_was_deferred;
  if (ptr.press || ptr.secondary_press) return;
  ptr.leave_deferred = false;
  const el::Point p = ptr.pos;
  const bool outside = p.x < 0 || p.y < 0 || p.x >= rt.viewport[0] || p.y >= rt.viewport[1];
  if (leave_was_deferred || (ptr.inside && outside)) leave(rt);
}

// The release lands on the link its press began on, in the first node with its key.
bool released_on(const window_state::WindowState& rt, const window_state::PressedLink& l, el::Point p) {
  const input::HitView v = input::hit_view(rt);
  const std::optional<std::uint32_t> node = commit::index_of_path(rt.nodes, l.key);
  return node && v.link_at && v.link_at(*node, p) == l.index;
}

}  // namespace

void button_release(window_state::WindowState& rt, float x, float y) {
  window_state::PointerState& ptr = rt.input.pointer;
  const bool deferred = ptr.leave_deferred;
  ptr.drag_out_armed = false;
  ptr.pending_move.reset();  // the release point supersedes a move held back during the press
  const bool same_point = ptr.inside && ptr.pos.x == x && ptr.pos.y == y;
  motion(rt, !same_point, x, y);
  // Text selection by dragging is the selection's; a press that made one is no press.
  const bool selection_made = rt.selection.state.dragging && ptr.moved_beyond_slop && selection::made(rt);
  rt.selection.state.dragging = false;
  ptr.presses.target.reset();
  rt.held_press.reset();
  const bool edit_capture = std::exchange(ptr.presses.active, false);
  std::optional<window_state::PressRecord> press = std::exchange(ptr.press, std::nullopt);
  if (!press) {
    finish_leave(rt, deferred);
    return;
  }
  input::hover::refresh(rt);
  const bool double_pending = std::exchange(ptr.double_press_pending, false);
  if (ptr.moved_beyond_slop) ptr.tracker.reset();
  if (edit_capture) {
    ptr.press_inside = false;
    finish_leave(rt, deferred);
    return;
  }
  const commit::FlatNode* n = input::live_node(rt, press->key);
  if (n == nullptr) {
    ptr.press_inside = false;
    finish_leave(rt, deferred);
    return;
  }
  const el::Handlers& h = input::handlers_of(*n);
  const el::Point p{x, y};
  if (h.on_drag && !(ptr.drag_out_supported && h.drag_out)) {
    ptr.press = std::move(press);  // the drag event reads the record
    queue_drag(rt, el::DragPhase::end, p, ptr.press->cancelled);
    press = std::exchange(ptr.press, std::nullopt);
  }
  if (std::optional<window_state::PressedLink> l = std::exchange(ptr.pressed_link, std::nullopt);
      l && l->key == press->key && ptr.press_inside && released_on(rt, *l, p)) {
    runtime::InputEvent e(EventKind::link, l->key);
    e.word = l->index;
    e.point = p;
    rt.events.push(std::move(e));
  }
  if (h.on_press && ptr.press_inside && !selection_made) queue_press(rt, *press);
  const double now = input::clock_now(rt);
  if (!ptr.moved_beyond_slop && h.on_double_press && press->button.kind == runtime::ButtonKind::primary &&
      now - ptr.press_time <= ptr.double_press_interval && ptr.press_inside) {
    if (double_pending) {
      queue_key_event(rt, EventKind::double_press, press->key);
    } else {
      ptr.last_press = window_state::PressMemory{.key = press->key, .time = ptr.press_time, .point = ptr.press_point, .count = 1};
    }
  }
  ptr.press_inside = false;
  finish_leave(rt, deferred);
}

}  // namespace kelp::pointer
