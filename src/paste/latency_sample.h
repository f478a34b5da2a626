#pragma once
// The part of a dictation's latency record that the paste step reads and fills.

#include <chrono>
#include <cstdint>
#include <optional>

namespace talvo::paste {

enum class Outcome : std::uint8_t { pending, pasted, paste_failed };

struct Sample {
  std::chrono::steady_clock::time_point released_at;
  std::optional<std::uint64_t> release_to_result_ms;
  std::optional<std::uint64_t> release_to_paste_ms;
  std::optional<std::uint64_t> result_to_paste_ms;
  Outcome outcome = Outcome::pending;
};

// Sets the outcome; for a pasted one also the timings up to `delivered`.
Sample record_paste(Sample sample, Outcome outcome, std::chrono::steady_clock::time_point delivered);

}  // namespace talvo::paste
