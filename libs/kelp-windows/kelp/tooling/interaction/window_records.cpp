/*
 * Turns what a window measured into the messages the exporter's channel carries. The two senders
 * are the entry points: one flattens a closed interaction and its summary into a heap-allocated
 * record, the other reduces a rollup batch to plain entries, and both pass the result straight to
 * send(). Conversion therefore runs on whichever thread calls the sender.
 */
#include "kelp/tooling/interaction/window_records.h"

#include <algorithm>
#include <cmath>

#include "kelp/tooling/interaction/exporter.h"

namespace kelp::tooling::interaction::exporter {

std::unique_ptr<InteractionRecord> interaction_record(const windows::InteractionReport& report) {
  const windows::ClosedInteraction& c = report.closed;
  const windows::InteractionSpan& s = c.span;
  auto r = std::make_unique<InteractionRecord>();
  r->cpu_ms = s.cpu_used_ms;
  // Keeps at most the first three rebuilt entries, in the order the summary lists them.
  for (std::size_t i = 0; i < report.summary.rebuilt.size() && i < 3; ++i) {
    r->rebuilt.emplace_back(report.summary.rebuilt[i].first.text, report.summary.rebuilt[i].second);
  }
  r->input = s.input_start;
  r->handle_start = s.frame_input_start;
  // The frame's CPU work ends when it is handed to the GPU; the encoding
  // is not timed apart from it.
  r->update_end = c.frame_end;
  // The same instant as update_end, so the stretch between the two is zero.
  r->encode_end = c.frame_end;
  r->present = c.presented_at;
  r->route = s.label.route.text;
  r->control = s.label.control.text;
  // The record's action is a string_view, so the text it points to must outlive the record's trip
  // through the exporter.
  r->action = s.label.action;
  r->handler_ms = s.handler_ms;
  // The phases are read by position, so their order must stay view, commit, layout, text, paint,
  // apply.
  r->view_ms = c.phase_ms[0];
  r->commit_ms = c.phase_ms[1];
  r->layout_ms = c.phase_ms[2];
  r->text_ms = c.phase_ms[3];
  r->paint_ms = c.phase_ms[4];
  r->apply_ms = c.phase_ms[5];
  r->nodes = report.summary.nodes;
  r->reused_nodes = report.summary.reused_nodes;
  r->commits = s.commit_count;
  r->shaped = c.shaped_count;
  r->commit_why = s.commit_why;
  // The cast carries the bare number over, so both enums must number their causes alike.
  r->cause = static_cast<InteractionCause>(report.summary.cause);
  return r;
}

// With count 10 and buckets 6, 3, 1, q = 0.5 gives rank 5, reached in bucket 0, and q = 0.98 gives
// ceil(9.8) = 10, reached in bucket 2. The rank is held between 1 and the count; if the buckets
// never add up to it, the largest value is the answer.
double quantile(const windows::rollup::Entry& entry, double q) {
  const std::uint64_t n = std::max<std::uint64_t>(entry.count, 1);
  const double wanted = std::ceil(static_cast<double>(entry.count) * q);
  std::uint64_t rank = wanted <= 0.0 ? 0 : static_cast<std::uint64_t>(std::min(wanted, 4294967295.0));
  rank = rank == 0 ? 1 : std::min(rank, n);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < entry.histogram.size(); ++i) {
    sum += entry.histogram[i];
    if (sum >= rank) return std::min(entry.max_ms, windows::rollup::upper_bound(i));
  }
  return entry.max_ms;
}

// The quantiles are worked out here, so the histograms themselves do not travel to the exporter.
RollupMessage rollup_message(const windows::RollupBatch& batch) {
  RollupMessage m{.entries = {}, .start = batch.start, .end = batch.end};
  m.entries.reserve(batch.entries.size());
  for (const auto& [key, entry] : batch.entries) {
    m.entries.push_back({.route = key.route,
                         .control = key.control,
                         .action = key.action,
                         .count = entry.count,
                         .slow = entry.slow,
                         .scheduler_wait = entry.scheduler_wait,
                         .p50_ms = quantile(entry, 0.5),
                         .p98_ms = quantile(entry, 0.98),
                         .max_ms = entry.max_ms});
  }
  return m;
}

windows::TelemetrySenders exporter_senders() {
  return {.report = [](windows::InteractionReport report) { send(interaction_record(report)); },
          .rollup = [](windows::RollupBatch batch) { send(rollup_message(batch)); }};
}

}  // namespace kelp::tooling::interaction::exporter
