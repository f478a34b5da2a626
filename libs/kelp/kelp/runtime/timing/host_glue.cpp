#include "kelp/runtime/timing/host_glue.h"

#include <algorithm>
#include <utility>

#include "kelp/runtime/frame/total_order.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::runtime {
namespace {

// Seconds since the runtime's start on the monotonic clock; 0 when the clock
// reads earlier. On virtual time, the frame time as the frame driver left it.
double now_of(const Runtime& rt) {
  if (!rt.start_instant) return rt.clock;
  return timing::elapsed_ms(*rt.start_instant, timing::monotonic_now()) / 1000.0;
}

void take_wakes(Runtime& rt, double base) {
  const std::vector<WakeAfter> wakes = std::exchange(rt.pending_tx.wakes, {});
  rt.add_wake_deadlines(wakes, base);
}

void drop_due_wakes(Runtime& rt) {
  const auto end = std::upper_bound(rt.wake_deadlines.begin(), rt.wake_deadlines.end(), rt.clock, total_less);
  rt.wake_deadlines.erase(rt.wake_deadlines.begin(), end);
}

// Any request list of the transaction holding an item, or its selection
// request. Wake requests are not among them: they become wake times.
bool requests_pending(const Tx& tx) {
  return !tx.deferred.empty() || !tx.point_queries.empty() || !tx.text_flights.empty() ||
         !tx.text_snapshots.empty() || !tx.text_origins.empty() || !tx.reveals.empty() ||
         !tx.scroll_to_ends.empty() || !tx.page_requests.empty() || !tx.scroll_to_keys.empty() ||
         !tx.dirty_keys.empty() || !tx.keep_in_place.empty() || !tx.events.empty() || !tx.requeue.empty() ||
         !tx.menus.empty() || !tx.file_dialogs.empty() || !tx.input_records.empty() || !tx.urls.empty() ||
         !tx.playground.empty() || tx.selection.has_value();
}

template <typename T>
bool differs(const std::optional<T>& requested, const std::optional<T>& current) {
  return requested.has_value() && requested != current;
}

// The settings the transaction asks for become the window's.
void adopt_window_settings(WindowSettings& current, const Tx& tx) {
  if (tx.bool_setting) current.bool_setting = tx.bool_setting;
  if (tx.text_rendering) current.text_rendering = tx.text_rendering;
  if (tx.text_config) current.text_config = tx.text_config;
}

bool zero_wake(const Tx& tx) {
  return std::any_of(tx.wakes.begin(), tx.wakes.end(),
                     [](const WakeAfter& w) { return w.seconds == 0 && w.nanos == 0; });
}

// Live values count only while they are taken in: a window that is not
// active leaves its changed values for when it is again.
bool live_changed(const Runtime& rt) {
  return rt.active && (rt.live_dirty || (rt.wake_handle && rt.wake_handle->requested()));
}

// The paint's motion wake is work from the moment it is set: the animation
// time has to reach its target by then, which only a frame does (the frame
// callback alone would let the wake pass and the loop fall behind). Likewise a
// drag repeat waits for a frame to deliver it.
bool work_pending(const Runtime& rt) {
  return rt.animating || rt.frame_requests != 0 || rt.needs_commit || rt.needs_relayout || rt.settle_pending ||
         rt.motion_wake.has_value() || rt.input.pointer.drag_repeat.has_value() ||
         rt.instant_frame || requests_pending(rt.pending_tx) || !rt.events.empty() || !rt.delayed_hovers.empty() ||
         live_changed(rt) || (rt.inbox && !rt.inbox->empty()) ||
         (!rt.wake_deadlines.empty() && !total_less(rt.clock, rt.wake_deadlines.front())) ||
         rt.held_press.has_value() || rt.pending_drag_end.has_value() || !rt.deferred_events.empty();
}

}  // namespace

bool asks_window_change(const Runtime& rt, const Tx& tx) {
  const WindowSettings& current = rt.window_settings;
  return differs(tx.bool_setting, current.bool_setting) || differs(tx.text_rendering, current.text_rendering) ||
         differs(tx.text_config, current.text_config) || (tx.release_focus && rt.focused_key.has_value());
}

bool tick(Runtime& rt) {
  rt.poll_skip.reset();
  rt.poll_skipped = {};
  if (rt.start_instant) rt.clock = now_of(rt);
  take_wakes(rt, rt.clock);
  drop_due_wakes(rt);
  if (!rt.tick) return false;

  Tx tx;
  const bool changed = rt.tick(rt.state_ref(), tx, rt.clock);
  rt.needs_commit |= changed;
  bool wanted = asks_window_change(rt, tx) || !tx.playground.empty();
  adopt_window_settings(rt.window_settings, tx);
  rt.services.input->effects_apply(rt, tx);
  wanted = wanted || changed || requests_pending(tx);
  rt.pending_tx.append(std::move(tx));
  return wanted;
}

bool poll_wake(Runtime& rt) {
  const double now = now_of(rt);
  if (rt.poll_skip && (rt.wake_deadlines.empty() || total_less(now, rt.wake_deadlines.front()))) {
    const double held = *std::exchange(rt.poll_skip, std::nullopt);
    take_wakes(rt, held);
    return rt.needs_commit || requests_pending(rt.pending_tx);
  }
  const bool wanted = tick(rt);
  take_wakes(rt, rt.clock);
  return wanted;
}

IdleAnswer poll_idle(Runtime& rt) {
  if (work_pending(rt)) return IdleAnswer::Busy;
  const bool wanted = tick(rt);
  return wanted || zero_wake(rt.pending_tx) ? IdleAnswer::WantsFrame : IdleAnswer::Idle;
}

bool is_idle(const Runtime& rt) {
  if (work_pending(rt)) return false;
  return rt.wake_deadlines.empty() || total_less(rt.clock, rt.wake_deadlines.front());
}

void hold_callback(Runtime& rt, bool hold) {
  if (hold) {
    rt.poll_skip = rt.clock;
  } else {
    take_wakes(rt, rt.clock);
  }
}

void release_callback_hold(Runtime& rt) {
  if (const std::optional<double> held = std::exchange(rt.poll_skip, std::nullopt)) take_wakes(rt, *held);
}

}  // namespace kelp::runtime
