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

}  // namespace talvo::latency
