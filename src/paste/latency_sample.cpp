/*
 * Turns the instant of delivery into whole-millisecond timings on its own copy of the sample; any
 * outcome but pasted sets the outcome alone.
 */
#include "paste/latency_sample.h"

#include "base/fatal.h"

namespace talvo::paste {

Sample record_paste(Sample sample, Outcome outcome, std::chrono::steady_clock::time_point delivered) {
  sample.outcome = outcome;
  if (outcome != Outcome::pasted) return sample;
  if (!sample.release_to_result_ms) base::fatal("a pasted sample has no release_to_result_ms");
  std::uint64_t ms = 0;
  if (delivered > sample.released_at) {
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(delivered - sample.released_at).count();
    ms = span < 0 ? 0 : static_cast<std::uint64_t>(span);
  }
  sample.release_to_paste_ms = ms;
  // The values are unsigned, so the larger must not be subtracted from the smaller: 1500 with a
  // result at 400 gives 1100, while 300 with 400 gives 0 instead of wrapping round.
  sample.result_to_paste_ms = ms > *sample.release_to_result_ms ? ms - *sample.release_to_result_ms : 0;
  return sample;
}

}  // namespace talvo::paste
