// The input pass: ticks, the held-back pointer move, intake of queued events and inbox records, routing
// of every event in arrival order with a commit before each routed kind that
// must see a pending change, selection changes, effects and wake requests.

#include <algorithm>
#include <iterator>
#include <utility>

#include "kelp/el/key.h"
#include "kelp/keys/host_queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/effects/apply.h"
#include "kelp/runtime/frame/passes.h"
#include "kelp/runtime/interaction/runtime_step.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/interaction_sink.h"

namespace kelp::runtime {

namespace {

void note_change(FrameState& f, bool changed, std::uint16_t why) {
  if (!changed) return;
  f.changed = true;
  f.pending |= why;
}

void first_commit_guard(Runtime& rt) {
  if (rt.commit_count != 0 || !rt.events.holds(EventKind::window_focus)) return;
  Tx empty;
  rt.services.commit->commit(rt, empty);
}

// File-drag events wait one frame while a commit is pending, never two.
void hold_back_file_drags(Runtime& rt, FrameState& f, std::vector<QueuedEvent>& list) {
  const bool was_requeued = std::exchange(rt.deferred_requeued, false);
  if (!(rt.needs_commit || f.changed) || was_requeued) return;
  const auto holdable = [](const QueuedEvent& q) {
    return q.event.kind == EventKind::file_drop && q.event.sub_kind != kFileDropLeft;
  };
  if (std::none_of(list.begin(), list.end(), holdable)) return;
  const auto is_drag = [](const QueuedEvent& q) { return q.event.kind == EventKind::file_drop; };
  const auto rest = std::stable_partition(list.begin(), list.end(), [&](const QueuedEvent& q) { return !is_drag(q); });
  rt.deferred_events.assign(std::make_move_iterator(rest), std::make_move_iterator(list.end()));
  list.erase(rest, list.end());
}

void route_commit(Runtime& rt, FrameState& f) {
  Tx& tx = f.tx;
  // What the events routed so far asked of the playground reaches it before this commit.
  effects::take_playground_requests(rt, tx);
  if (f.changed || rt.needs_commit) {
    rt.snapshot_texts(tx);
    if (rt.settle_pending) tx.instant_flag = tx.settle = true;
    rt.instant_frame |= tx.settle;
    rt.services.scroll->capture_anchors(rt, tx);
    const std::uint16_t reasons = (rt.needs_commit ? reason::dirty : 0) | f.pending | reason::route;
    rt.run_commit(reasons, tx);
    rt.services.scroll->process_requests(rt);
    f.pending = 0;
  }
  // A text edit's caret reveal wins over the programmatic scrolls still pending; the
  // frame's scroll requests then keep the moved caret in view.
  if (std::exchange(rt.fields.text_edit, false)) {
    rt.services.scroll->clear_requests(rt);
    rt.reveal_caret = true;
  }
  if (!tx.reveals.empty()) {
    const std::vector<RevealRequest> reveals = std::exchange(tx.reveals, {});
    rt.services.scroll->clear_requests(rt);
    for (const RevealRequest& r : reveals) rt.services.scroll->reveal(rt, r, tx.instant_flag);
  }
  f.changed = false;
}

// One routed event through the input service; while telemetry is on, labelled
// and timed, and handed to the timing service when it measures interactions.
bool routed_step(Runtime& rt, InputEvent& e, Tx& tx) {
  auto* sink = dynamic_cast<timing::InteractionSink*>(rt.services.timing.get());
  if (!sink) return rt.services.input->interaction_step(rt, e, tx);
  return labelled_interaction_step(rt, e, tx,
                                   [&](const interaction::InteractionLabel& label, timing::Instant start, double ms) {
                                     sink->begin_interaction(rt, label, start, ms);
                                   });
}

void dispatch(Runtime& rt, FrameState& f, InputEvent& e) {
  if (e.kind == EventKind::key_press || e.kind == EventKind::key) {
    if (f.tx.selection) {
      const SelectionRequest request = std::move(*f.tx.selection);
      f.tx.selection.reset();
      rt.services.selection->selection_collect_sync(rt, request, f.tx.selection_flag);
    }
  }
  if (is_layout_notification(e)) {
    if (routed_step(rt, e, f.tx)) f.layout_changed = true;
    return;
  }
  note_change(f, routed_step(rt, e, f.tx), reason::input);
}

void route_events(Runtime& rt, FrameState& f, std::vector<QueuedEvent>& list) {
  for (QueuedEvent& q : list) {
    const StampScope stamp(q.stamp);
    if (is_routed(q.event)) route_commit(rt, f);
    dispatch(rt, f, q.event);
    rt.services.input->resolve_point_queries(rt, f.tx);
    if (q.event.kind == EventKind::hover) f.hover_call_seen = true;
  }
}

void take_urls(FrameState& f) {
  if (f.tx.urls.empty()) return;
  if (f.urls.empty()) {
    f.urls = std::exchange(f.tx.urls, {});
    return;
  }
  std::move(f.tx.urls.begin(), f.tx.urls.end(), std::back_inserter(f.urls));
  f.tx.urls.clear();
}

// A pop-up menu over a press ends the press; the hover changes that causes
// are routed in this frame.
void release_under_menu(Runtime& rt, FrameState& f) {
  InputService& input = *rt.services.input;
  if (!input.menu_over_press(rt)) return;
  input.pointer_release(rt);
  std::vector<QueuedEvent> queued = rt.events.take();
  std::vector<QueuedEvent> rest;
  for (QueuedEvent& q : queued) {
    if (q.event.kind == EventKind::hover_change) {
      note_change(f, input.interaction_step(rt, q.event, f.tx), reason::input);
    } else {
      rest.push_back(std::move(q));
    }
  }
  rt.events.requeue_front(std::move(rest));
  take_urls(f);
  input.effects_apply(rt, f.tx);
}

}  // namespace

void run_ticks(Runtime& rt, FrameState& f) {
  if (rt.tick && !rt.poll_skipped.skipped) {
    Tx tx;
    const bool changed = rt.tick(rt.state_ref(), tx, rt.clock);
    f.tx.append(std::move(tx));
    note_change(f, changed, reason::poll);
  }
  if (rt.playground_live && rt.playground_live->open()) {
    Tx tx;
    std::vector<el::KeyEvent> keys;
    note_change(f, rt.playground_live->tick(rt, tx, rt.clock, keys), reason::poll);
    // The keys the stage pressed reach the story as key events of its own route.
    for (el::KeyEvent& key : keys) {
      rt.services.timing->log_interaction(rt, "press " + el::debug_form(key.key));
      input::queue_event(rt, std::move(key), input::kToStoryByte);
    }
    f.tx.append(std::move(tx));
  }
}

void input_pass(Runtime& rt, FrameState& f) {
  first_commit_guard(rt);
  rt.services.selection->virtual_window_refresh(rt);
  // A move held back during a press is handled once per frame, before the intake, so
  // that what it queues is routed in this frame.
  pointer::take_pending_move(rt);
  if (rt.pending_drag_end) {
    rt.events.push(std::move(*rt.pending_drag_end));
    rt.pending_drag_end.reset();
  }
  std::vector<QueuedEvent> list = frame_driver_step(rt.events.take(), rt.inbox->take(), rt.open_drags);
  hold_back_file_drags(rt, f, list);
  route_events(rt, f, list);
  list.clear();
  // The last event's requests reach the playground before this frame's commit.
  effects::take_playground_requests(rt, f.tx);

  for (InputEvent& e : rt.services.selection->selectable_update(rt))
    note_change(f, rt.services.input->interaction_step(rt, e, f.tx), reason::input);

  take_urls(f);
  rt.services.input->effects_apply(rt, f.tx);
  release_under_menu(rt, f);

  if (!rt.deferred_events.empty()) {
    rt.deferred_requeued = true;
    rt.events.requeue_front(std::exchange(rt.deferred_events, {}));
  }
  rt.add_wake_deadlines(f.tx.wakes, rt.clock);
  f.tx.wakes.clear();
  // What input scrolled is judged before the frame commits: a zero step marks the
  // container moving in this frame, and in a frame that moves no time before input
  // it is the frame's first step, which lets a container the last frame moved and
  // drew anchor again, however the host splits the frame's time.
  rt.services.scroll->step(rt, 0.0f);
}

}  // namespace kelp::runtime
