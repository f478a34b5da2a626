/*
 * Builds the timing record of one transcription attempt in stages. The attempt is made when its
 * result or failure is known, may then be given streaming figures, and is finally turned into a
 * plain sample once the paste outcome is known. The release time travels beside the sample so that
 * later stages measure from the same start.
 */
#include "latency/attempt.h"

#include "base/fatal.h"
#include "base/uuid.h"

namespace talvo::latency {

std::uint64_t elapsed_ms(MonoClock::time_point from, MonoClock::time_point to) {
  // Reversed times give 0; converting a negative count to unsigned would give a huge number.
  if (to <= from) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

LatencyAttempt LatencyAttempt::make(std::string request_id, std::uint16_t retry_number, UploadMode mode,
                                    bool transcribed, MonoClock::time_point released_at,
                                    MonoClock::time_point attempt_started, std::optional<transcription::Model> model) {
  // Read once, so all durations of the attempt end at the same instant.
  const auto now = MonoClock::now();
  LatencyAttempt attempt;
  attempt.released_at = released_at;
  Sample& s = attempt.sample;
  s.attempt_id = base::new_uuid_v4();
  s.request_id = std::move(request_id);
  s.retry_number = retry_number;
  s.mode = mode;
  s.model = std::move(model);
  s.outcome = transcribed ? Outcome::transcribed : Outcome::transcription_failed;
  if (transcribed) {
    s.release_to_result_ms = elapsed_ms(released_at, now);
  } else {
    s.release_to_failure_ms = elapsed_ms(released_at, now);
  }
  // Wall-clock time since the epoch, unlike the durations, which use the monotonic clock and do
  // not jump when the system time is set.
  s.recorded_at_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  s.attempt_ms = elapsed_ms(attempt_started, now);
  return attempt;
}

Sample record_paste(LatencyAttempt attempt, Outcome outcome, MonoClock::time_point at) {
  // Only the sample is moved out; the release time stays readable below.
  Sample s = std::move(attempt.sample);
  s.outcome = outcome;
  if (outcome == Outcome::pasted) {
    // Only an attempt made as transcribed has this duration, so pasting any other is a fatal
    // programming error.
    if (!s.release_to_result_ms) base::fatal("successful transcript");
    const std::uint64_t to_paste = elapsed_ms(attempt.released_at, at);
    s.release_to_paste_ms = to_paste;
    // A result after 800 ms and a paste after 950 ms give 150; a paste time before the result
    // gives 0 rather than wrapping around.
    s.result_to_paste_ms = to_paste > *s.release_to_result_ms ? to_paste - *s.release_to_result_ms : 0;
  }
  return s;
}

LatencyAttempt record_stream(LatencyAttempt attempt, std::uint32_t sample_rate,
                             std::optional<MonoClock::time_point> sealed_at, std::uint64_t backlog_bytes,
                             std::optional<MonoClock::time_point> upload_ended_at) {
  Sample& s = attempt.sample;
  s.sample_rate = sample_rate;
  // A moment that was not reached stays empty, which keeps it apart from a measured 0 ms.
  s.release_to_sealed_ms = sealed_at ? std::optional(elapsed_ms(attempt.released_at, *sealed_at)) : std::nullopt;
  s.release_to_upload_end_ms =
      upload_ended_at ? std::optional(elapsed_ms(attempt.released_at, *upload_ended_at)) : std::nullopt;
  s.backlog_bytes_at_release = backlog_bytes;
  return attempt;
}

}  // namespace talvo::latency
