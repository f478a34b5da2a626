/*
 * Builds samples around a fixed time, supplies clocks that move when a test assigns them, and
 * takes the place of the upload service by recording each call, so retention and retry timing can
 * be tested without waiting or a network.
 */
#pragma once
// Test helpers: valid samples, hand-moved clocks and a service that records batches.

#include <string>
#include <vector>

#include "base/uuid.h"
#include "latency/writer.h"

namespace talvo::latency::testing {

inline constexpr std::int64_t kNow = 1'800'000'000'000;

// The default id is made anew at each call, so two samples stay separate entries unless a test
// passes the same attempt_id.
inline Sample sample_at(std::int64_t recorded_at_ms, std::string attempt_id = base::new_uuid_v4()) {
  Sample s;
  s.attempt_id = std::move(attempt_id);
  s.request_id = base::new_uuid_v4();
  s.mode = UploadMode::file;
  s.outcome = Outcome::transcribed;
  s.recorded_at_ms = recorded_at_ms;
  s.attempt_ms = 900;
  s.release_to_result_ms = 700;
  return s;
}

inline std::string scope_of(char c) { return std::string(64, c); }

struct Clocks {
  std::int64_t wall = kNow;
  MonoClock::time_point mono = MonoClock::time_point{} + std::chrono::hours(1);
  // The returned functions hold `this`, so the Clocks object must stay in place and outlive them;
  // a change to wall or mono shows at their next call.
  WriterClocks get() {
    return {[this] { return wall; }, [this] { return mono; }};
  }
};

class RecordingService : public LatencyService {
 public:
  std::expected<void, base::Error> upload_latency(const std::optional<std::string>& account_id,
                                                  std::span<const Sample> samples) override {
    // Recorded before the failure check, so refused uploads count in batches too.
    accounts.push_back(account_id);
    batches.emplace_back(samples.begin(), samples.end());
    if (fail) return std::unexpected(base::Error("Latency upload failed."));
    return {};
  }
  bool fail = false;
  std::vector<std::vector<Sample>> batches;
  std::vector<std::optional<std::string>> accounts;
};

}  // namespace talvo::latency::testing
