/*
 * Holds each frame line in a queue until its present time is settled, then completes it and hands
 * it to the writer. A push ages the queue, appends, polls the feedback source and flushes from the
 * front, so a ready line stays behind an earlier one that still waits. Lines are completed in
 * queue order because each distance is measured from the previous_present_ms_ the line before left
 * behind.
 */
#include "kelp/present_time/log.h"

#include <cmath>

#include "kelp/present_time/summary.h"

namespace kelp::present_time {

bool PresentTimeLog::is_waiting(const PendingLine& line) const {
  return line.present_id && std::holds_alternative<Pending>(line.present) && line.age <= kMaxAge;
}

bool PresentTimeLog::waiting() const {
  for (const PendingLine& line : queue_)
    if (is_waiting(line)) return true;
  return false;
}

void PresentTimeLog::poll() {
  if (!feedback_source_) return;
  for (const auto& [id, instant] : feedback_source_()) {
    for (PendingLine& line : queue_) {
      if (line.present_id != id) continue;
      if (instant)
        line.present = std::chrono::duration<double, std::milli>(*instant - base_).count();
      else
        line.present = NotPresented{};
      break;
    }
  }
}

std::expected<void, std::string> PresentTimeLog::push(std::string line, std::optional<std::uint64_t> present_id,
                                                      bool continuous, const LineWriter& out) {
  // Aging before the append starts the new line at 0; the 32nd later push takes it past kMaxAge.
  for (PendingLine& queued : queue_) ++queued.age;
  queue_.push_back({.present_id = present_id, .line = std::move(line), .continuous = continuous});
  poll();
  return flush(out, false);
}

std::expected<void, std::string> PresentTimeLog::flush(const LineWriter& out, bool force) {
  while (!queue_.empty() && (force || !is_waiting(queue_.front()))) {
    PendingLine line = std::move(queue_.front());
    queue_.pop_front();
    // The line is already off the queue, so a failed write loses it while the lines behind it stay
    // queued.
    if (auto written = out(finish_line(std::move(line))); !written) return written;
  }
  return {};
}

std::string PresentTimeLog::finish_line(PendingLine line) {
  if (!line.continuous) previous_present_ms_.reset();
  std::string text = std::move(line.line);
  if (!line.present_id || std::holds_alternative<Pending>(line.present)) {
    previous_present_ms_.reset();
  } else if (std::holds_alternative<NotPresented>(line.present)) {
    text += ",\"present_ms\":null";
    previous_present_ms_.reset();
  } else {
    const double p = std::get<double>(line.present);
    text += ",\"present_ms\":" + plain_decimal(p);
    if (previous_present_ms_) text += ",\"present_dt_ms\":" + plain_decimal(std::round((p - *previous_present_ms_) * 1000) / 1000);
    previous_present_ms_ = p;
  }
  text += '}';
  return text;
}

}  // namespace kelp::present_time
