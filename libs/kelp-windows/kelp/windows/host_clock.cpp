/*
 * Times each interaction from input to present and finds a cause for the slow ones. A frame runs
 * through frame_start, begin_interaction for its inputs and frame_end, and end_interaction then
 * closes the span at the present time. At most one span exists: it is open until frame_end stamps
 * it, then waits for its present. Closed spans are summed in a table that maybe_rollup sends.
 * Phase times pass through the thread's timing record, so these calls belong on one thread.
 */
#include "kelp/windows/host_clock.h"

#include <time.h>

#include <bit>

#include "base/fatal.h"
#include "kelp/runtime/timing/clock.h"

namespace kelp::windows {

std::uint64_t interaction_signature(const InteractionLabel& label) {
  // The different rotations keep the parts distinct: without them, equal route and control hashes
  // would cancel out in the XOR.
  return label.route.hash ^ std::rotl(label.control.hash, 21) ^
         std::rotl(runtime::interaction::names::name_hash(label.action), 4);
}

double read_thread_cpu_ms() {
  timespec t{};
  // This clock counts only the time the calling thread runs, so waiting adds nothing to it.
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) base::fatal("thread CPU clock unavailable");
  return (static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec)) / 1e6;
}

std::optional<ClosedInteraction> HostClock::frame_start(ClockEnv& env, bool has_queued_input) {
  // A leftover finished span is closed here with its own frame end as the present time, before
  // this frame can begin another.
  std::optional<ClosedInteraction> closed;
  // The previous frame handled input but no present closed its span.
  if (span && span->frame_end) closed = end_interaction(env, *span->frame_end);
  const Instant now = env.now();
  std::optional<double> cpu;
  if (has_queued_input) {
    input_frame_start = now;
    cpu = env.thread_cpu_ms();
  } else {
    input_frame_start.reset();
  }
  frame = OpenFrame{.frame_start = now, .frame_cpu_start_ms = cpu};
  frame_commit_why = 0;
  return closed;
}

void HostClock::begin_interaction(InteractionLabel label, std::optional<Instant> received_at,
                                  Instant dispatch_start, std::chrono::nanoseconds handler_time) {
  if (!input_frame_start) input_frame_start = dispatch_start;
  // The start is never later than the frame's input start: with the frame at 8 ms, input received
  // at 5 counts from 5, and input stamped 9 counts from 8.
  const Instant start = std::min(received_at.value_or(*input_frame_start), *input_frame_start);
  const double handler_ms = runtime::timing::elapsed_ms(Instant{}, Instant{handler_time});
  // Further input in the same frame joins the open span: the earliest start wins, handler times
  // add up, and replaces decides which label stays.
  if (span && !span->frame_end) {
    span->input_start = std::min(span->input_start, start);
    span->handler_ms += handler_ms;
    if (runtime::interaction::replaces(label, span->label)) span->label = std::move(label);
    return;
  }
  span = InteractionSpan{.cpu_start_ms = frame ? frame->frame_cpu_start_ms : std::nullopt,
                         .cpu_used_ms = std::nullopt,
                         .input_start = start,
                         .frame_input_start = *input_frame_start,
                         .frame_end = std::nullopt,
                         .label = std::move(label),
                         .handler_ms = handler_ms};
  // The phase times are cleared and collection is switched on only when a span begins. frame_end
  // takes them and switches it off.
  runtime::timing::ThreadTiming& timing = runtime::timing::thread_timing();
  timing.frame_phase_ms = {};
  timing.frame_timing_on = true;
}

void HostClock::frame_end(ClockEnv& env, std::uint32_t shaped_count) {
  input_frame_start.reset();
  frame.reset();
  if (!span || span->frame_end) return;
  span->frame_end = env.now();
  runtime::timing::ThreadTiming& timing = runtime::timing::thread_timing();
  span->phase_ms = std::exchange(timing.frame_phase_ms, {});
  span->shaped_count = shaped_count;
  if (span->cpu_start_ms) span->cpu_used_ms = env.thread_cpu_ms() - *span->cpu_start_ms;
  timing.frame_timing_on = false;
}

std::optional<ClosedInteraction> HostClock::end_interaction(ClockEnv& env, Instant at) {
  if (!span || !span->frame_end) return std::nullopt;
  InteractionSpan s = std::move(*span);
  span.reset();
  const Instant frame_end_at = *s.frame_end;
  // A present stamped before the frame's end is moved up to it, so durations cannot run backwards.
  const Instant presented_at = std::max(frame_end_at, at);
  // The total starts at the input's arrival, while present_ms starts at the frame that handled it.
  // The gap between them is time spent queued.
  const double total_ms = runtime::timing::elapsed_ms(s.input_start, presented_at);
  const double present_ms = runtime::timing::elapsed_ms(s.frame_input_start, presented_at);
  const double threshold = slow_threshold_ms;
  const bool slow = total_ms > threshold || present_ms > threshold;

  std::optional<SlowCause> cause;
  if (slow) {
    const bool overloaded = env.overloaded();
    // With a threshold of 100 ms, input that waited 80 ms for a frame presented 60 ms later has a
    // total of 140 but a present time of 60, so it was queued.
    if (present_ms <= threshold) {
      cause = SlowCause::queued;  // the time was lost before the frame started
    } else if (s.cpu_used_ms) {
      // Using 60 ms of CPU in a 120 ms present counts as cpu. With 30 ms the thread mostly waited,
      // and the overload state decides which kind of wait it was.
      cause = *s.cpu_used_ms / present_ms >= 0.5 ? SlowCause::cpu
              : overloaded                       ? SlowCause::scheduler_wait
                                                 : SlowCause::blocked;
    } else {
      cause = overloaded ? SlowCause::scheduler_wait : SlowCause::cpu;
    }
  }
  // Scheduler waits are counted apart: they do not add to the slow count or to the slow
  // signatures.
  const bool waited = cause == SlowCause::scheduler_wait;
  rollup::add(rollup_table,
              {std::string(s.label.route.view()), std::string(s.label.control.view()), std::string(s.label.action)},
              slow && !waited, waited, total_ms);
  if (slow && !waited) slow_signatures.insert(interaction_signature(s.label));

  bool report = false;
  if (slow) {
    // The first slow interaction opens a one-second window. Ten are reported within it, as the
    // counter reads 1 to 9 before the second to tenth, and later ones are only counted.
    if (!slow_window_start || presented_at - *slow_window_start >= std::chrono::seconds(1)) {
      slow_window_start = presented_at;
      slow_reports = 1;
      report = true;
    } else {
      report = slow_reports < 10;
      ++slow_reports;
    }
  }
  // The rollup period starts at the first closed interaction's input, not at its present.
  if (!rollup_start) rollup_start = s.input_start;
  ClosedInteraction closed{.span = s,
                           .frame_end = frame_end_at,
                           .presented_at = presented_at,
                           .phase_ms = s.phase_ms,
                           .shaped_count = s.shaped_count,
                           .report = report,
                           .cause = cause};
  return closed;
}

// Starts a frame afresh without a CPU reading. The span and the rollup table are left untouched.
void HostClock::restart(Instant now) {
  frame = OpenFrame{.frame_start = now, .frame_cpu_start_ms = std::nullopt};
  input_frame_start.reset();
  frame_commit_why = 0;
  commit_why_now = 0;
}

void HostClock::maybe_rollup(ClockEnv& env, bool force) {
  // An empty table is not sent, even when forced.
  if (!rollup_start || rollup_table.empty()) return;
  const Instant now = env.now();
  if (!force && now - *rollup_start < std::chrono::seconds(60)) return;
  // The table is emptied as it is sent, and clearing the start lets the next closed interaction
  // begin a new period.
  env.send_rollup(RollupBatch{.entries = std::exchange(rollup_table, {}), .start = *rollup_start, .end = now});
  rollup_start.reset();
}

}  // namespace kelp::windows
