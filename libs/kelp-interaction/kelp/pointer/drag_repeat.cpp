// Drag repeats: `on_drag` may ask to hear the drag again after a while, also
// while the pointer rests.

#include "kelp/input/dispatch/lookup.h"
#include "kelp/pointer/pointer.h"
#include "kelp/pointer/queue.h"
#include "kelp/window_state/window_state.h"

namespace kelp::pointer {
namespace {
// Seconds. A repeat due within a microsecond of the clock reading already counts as due, so
// rounding in the floating-point sum does not hold it back.
constexpr double kTimerSlack = 0.000001;
}  // namespace

void schedule_drag_repeat(window_state::WindowState& rt, const std::string& key, runtime::WakeAfter delay) {
  window_state::PointerState& ptr = rt.input.pointer;
  if (!ptr.press || ptr.press->key != key) return;
  const double now = input::clock_now(rt);
  ptr.drag_repeat = window_state::DragRepeat{.key = key, .due = now + static_cast<double>(delay.seconds) + delay.nanos / 1e9};
  rt.add_wake_deadlines(std::span(&delay, 1), now);
}

std::optional<runtime::InputEvent> due_drag_repeat(window_state::WindowState& rt) {
  window_state::PointerState& ptr = rt.input.pointer;
  if (!ptr.drag_repeat || ptr.drag_repeat->due > input::clock_now(rt) + kTimerSlack) return std::nullopt;
  // Taken out before the press is checked: a repeat whose press has ended is dropped here and
  // cannot fire in a later press on the same key. A further repeat needs a new request.
  const window_state::DragRepeat repeat = *std::exchange(ptr.drag_repeat, std::nullopt);
  if (!ptr.press || ptr.press->key != repeat.key) return std::nullopt;
  // Built as an ordinary move event, then relabelled below.
  runtime::InputEvent e = drag_event(rt, el::DragPhase::move, ptr.inside ? ptr.pos : ptr.press_point, ptr.press->cancelled);
  e.kind = runtime::EventKind::drag_repeat;
  return e;
}

}  // namespace kelp::pointer
