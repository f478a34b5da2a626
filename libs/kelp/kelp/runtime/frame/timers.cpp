#include "kelp/runtime/frame/timers.h"

#include <algorithm>
#include <iterator>

#include "kelp/runtime/frame/total_order.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {
// Timers count as due a microsecond early, so float noise cannot delay them a frame.
constexpr double kTimerSlack = 0.000001;
}  // namespace

void take_due_deadlines(Runtime& rt) {
  const bool none_due = rt.wake_deadlines.empty() || rt.clock < rt.wake_deadlines.front();
  rt.poll_skipped = PollSkipped{.skipped = rt.poll_skip.has_value() && none_due, .clock = rt.poll_skip.value_or(0.0)};
  rt.poll_skip.reset();
  const auto end = std::upper_bound(rt.wake_deadlines.begin(), rt.wake_deadlines.end(), rt.clock, total_less);
  rt.wake_deadlines.erase(rt.wake_deadlines.begin(), end);
}

void fire_timers(Runtime& rt) {
  const double due_by = rt.clock + kTimerSlack;
  if (!rt.delayed_hovers.empty()) {
    const auto pending = std::stable_partition(rt.delayed_hovers.begin(), rt.delayed_hovers.end(),
                                               [&](const DelayedHover& h) { return !(h.due <= due_by); });
    std::vector<DelayedHover> due(std::make_move_iterator(pending), std::make_move_iterator(rt.delayed_hovers.end()));
    rt.delayed_hovers.erase(pending, rt.delayed_hovers.end());
    for (const DelayedHover& h : due) rt.services.input->deliver_delayed_hover(rt, h);
  }
  if (rt.held_press && rt.held_press->due <= due_by) {
    const HeldPress press = std::move(*rt.held_press);
    rt.held_press.reset();
    if (std::optional<InputEvent> e = rt.services.input->held_press_event(rt, press.key)) rt.events.push(std::move(*e));
  }
  // A repeated drag goes before everything queued: it stands for the drag's
  // present state, which later events (a release) must follow.
  if (std::optional<InputEvent> e = rt.services.input->due_drag_repeat(rt)) {
    std::vector<QueuedEvent> front;
    front.push_back({.event = std::move(*e), .stamp = input_stamp_slot()});
    rt.events.requeue_front(std::move(front));
  }
}

}  // namespace kelp::runtime
