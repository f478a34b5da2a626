#pragma once
// A latency sample being filled in over one dictation attempt.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "latency/records.h"

namespace talvo::latency {

using MonoClock = std::chrono::steady_clock;

// Whole milliseconds from `from` to `to`: truncated, 0 when `to` is earlier.
std::uint64_t elapsed_ms(MonoClock::time_point from, MonoClock::time_point to);

struct LatencyAttempt {
  Sample sample;
  MonoClock::time_point released_at;

  // An ended upload attempt: a new attempt id, the outcome "transcribed" (with
  // the release-to-result time) or "transcription_failed" (release-to-failure),
  // the wall-clock time now and the attempt's duration from `attempt_started`.
  static LatencyAttempt make(std::string request_id, std::uint16_t retry_number, UploadMode mode, bool transcribed,
                             MonoClock::time_point released_at, MonoClock::time_point attempt_started,
                             std::optional<transcription::Model> model = std::nullopt);
};

// Completes an attempt with how its transcript ended; `pasted` also sets the paste timings.
Sample record_paste(LatencyAttempt attempt, Outcome outcome, MonoClock::time_point at);

// Adds a streaming upload's figures.
LatencyAttempt record_stream(LatencyAttempt attempt, std::uint32_t sample_rate,
                             std::optional<MonoClock::time_point> sealed_at, std::uint64_t backlog_bytes,
                             std::optional<MonoClock::time_point> upload_ended_at);

}  // namespace talvo::latency
