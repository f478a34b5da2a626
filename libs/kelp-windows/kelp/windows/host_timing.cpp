/*
 * Connects a runtime's frame callbacks to the window's host clock and passes what the clock closes
 * on to the exporter. An interaction can close at a present, at the next frame's start or at a
 * checkpoint; each path reports it first and then offers the rollup for sending. Commits are
 * credited to the open span only until its frame ends.
 */
#include "kelp/windows/host_timing.h"

#include <chrono>
#include <cmath>

#include "kelp/runtime/events/input_stamp.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows {

HostTiming::~HostTiming() { clock_.maybe_rollup(*env_, true); }

bool HostTiming::telemetry_on() {
  return runtime::interaction::telemetry_on([this] { return env_->telemetry_wanted(); });
}

void HostTiming::frame_start(runtime::Runtime& rt, bool events_pending) {
  if (std::optional<ClosedInteraction> closed = clock_.frame_start(*env_, events_pending)) close(rt, *closed);
}

// The frame's commit reasons, and those of the interaction still being measured,
// which counts the commit.
void HostTiming::record_reasons(runtime::Runtime&, std::uint16_t reasons) {
  clock_.frame_commit_why |= reasons;
  // Once `frame_end` is set the span is only waiting for its present, so later commits are not its
  // own.
  if (!clock_.span || clock_.span->frame_end) return;
  clock_.span->commit_why |= reasons;
  ++clock_.span->commit_count;
}

void HostTiming::frame_end(runtime::Runtime&, std::uint32_t text_layouts, std::size_t) {
  clock_.frame_end(*env_, text_layouts);
}

void HostTiming::begin_interaction(runtime::Runtime&, const InteractionLabel& label, Instant start,
                                   double duration_ms) {
  // Milliseconds become whole nanoseconds, rounded to nearest: 1.5 gives 1,500,000.
  const auto handler_time = std::chrono::nanoseconds(std::llround(duration_ms * 1e6));
  clock_.begin_interaction(label, runtime::instant_of(runtime::input_stamp_slot()), start, handler_time);
}

std::optional<ClosedInteraction> HostTiming::frame_presented(runtime::Runtime& rt, Instant at) {
  if (!telemetry_on()) return std::nullopt;
  std::optional<ClosedInteraction> closed = clock_.end_interaction(*env_, at);
  if (closed) close(rt, *closed);
  return closed;
}

void HostTiming::interaction_checkpoint(runtime::Runtime& rt) {
  if (!telemetry_on()) return;
  // One reading both ends the old interaction and opens the new frame, leaving no gap or overlap
  // between them.
  const Instant now = env_->now();
  const std::optional<ClosedInteraction> closed = clock_.end_interaction(*env_, now);
  clock_.restart(now);
  if (closed) report(rt, *closed);
  clock_.maybe_rollup(*env_, true);
  env_->flush();
}

void HostTiming::close(runtime::Runtime& rt, const ClosedInteraction& closed) {
  report(rt, closed);
  clock_.maybe_rollup(*env_, false);
}

// Only reported interactions are summarised; the reuse ranges belong to the
// interaction closed, either way.
void HostTiming::report(runtime::Runtime& rt, const ClosedInteraction& closed) {
  // Called even when nothing will be reported, because it also uses up the runtime's reuse ranges,
  // which would otherwise leak into the next interaction.
  std::optional<runtime::interaction::InteractionSummary> summary =
      runtime::interaction::close_frame(closed.report, closed.cause, rt.nodes, rt.reused_ranges, rt.names);
  if (summary) env_->send_report({.closed = closed, .summary = std::move(*summary)});
}

}  // namespace kelp::windows
