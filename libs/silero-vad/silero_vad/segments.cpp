/*
 * Turns window probabilities into segments in two passes. The first walks the windows with two
 * thresholds: speech starts at the upper one and ends only after enough silence below the lower
 * one, or when it grows past the limit. The second widens the finished segments by the pad, so the
 * minimum length is judged on unpadded speech. Positions are signed sample counts until they are
 * stored.
 */
#include "silero_vad/segments.h"

#include <algorithm>
#include <optional>

namespace silero_vad {

std::vector<Segment> find_segments(std::span<const float> probs, std::uint64_t length, const Params& params,
                                   int rate, int window) {
  const double threshold = params.threshold;
  // The lower threshold follows the upper one: 0.5 gives 0.35, while 0.1 would go negative and is
  // held at 0.01.
  const double neg_threshold = params.neg_threshold < 0 ? std::max(0.01, threshold - 0.15) : params.neg_threshold;
  // Widened to 64 bits before multiplying, so long durations do not overflow an int. At 16000 Hz,
  // 30 ms is 480 samples.
  const auto per_ms = [&](std::uint32_t ms) { return static_cast<std::int64_t>(rate) * ms / 1000; };
  const std::int64_t min_speech = per_ms(params.min_speech_ms);
  const std::int64_t min_silence = per_ms(params.min_silence_ms);
  const std::int64_t pad = per_ms(params.speech_pad_ms);
  // A long segment is split at the last silence of at least 98 ms before it grows too long.
  const std::int64_t min_silence_at_max = per_ms(98);
  // Leaves room for the window in which the limit is noticed and for a pad on both sides. 1000 ms
  // with 512-sample windows and no pad gives 15488.
  const std::optional<std::int64_t> max_speech =
      params.max_speech_ms == 0 ? std::nullopt
                                : std::optional(per_ms(params.max_speech_ms) - window - 2 * pad);
  const auto total = static_cast<std::int64_t>(length);

  std::vector<Segment> speeches;
  bool triggered = false;
  // temp_end is where the current silence began, prev_end the last silence long enough to split
  // at, and next_start where speech resumed after it. 0 means unset, which works because silence
  // is noted only after a speech window and so never at position 0.
  std::int64_t start = 0, temp_end = 0, prev_end = 0, next_start = 0;
  const auto close = [&](std::int64_t end) {
    // The comparison is strict: a segment of exactly min_speech samples is dropped.
    if (end - start > min_speech) speeches.push_back({static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(end)});
  };

  for (std::size_t i = 0; i < probs.size(); ++i) {
    const double p = probs[i];
    const std::int64_t at = static_cast<std::int64_t>(i) * window;
    if (p >= threshold && temp_end != 0) {
      temp_end = 0;
      if (next_start < prev_end) next_start = at;
    }
    if (p >= threshold && !triggered) {
      triggered = true;
      start = at;
      continue;
    }
    if (triggered && max_speech && at - start > *max_speech) {
      if (prev_end != 0) {
        close(prev_end);
        // Speech has not resumed since the split point, so there is no new segment to carry on
        // with.
        if (next_start < prev_end) {
          triggered = false;
        } else {
          start = next_start;
        }
        prev_end = next_start = temp_end = 0;
      } else {
        close(at);
        prev_end = next_start = temp_end = 0;
        triggered = false;
        continue;
      }
    }
    if (p < neg_threshold && triggered) {
      if (temp_end == 0) temp_end = at;
      // Time is measured between window starts, so the first silent window counts as 0. With
      // 512-sample windows at 16000 Hz, 1568 is passed at the fifth one (2048).
      if (at - temp_end > min_silence_at_max) prev_end = temp_end;
      if (at - temp_end < min_silence) continue;
      close(temp_end);
      prev_end = next_start = temp_end = 0;
      triggered = false;
    }
  }
  // Speech still open at the end runs to the full length, including any trailing silence too short
  // to close it.
  if (triggered && total - start > min_speech) speeches.push_back({static_cast<std::uint64_t>(start), static_cast<std::uint64_t>(total)});

  // Widen each segment by the pad, splitting short gaps between neighbours.
  for (std::size_t i = 0; i < speeches.size(); ++i) {
    auto& s = speeches[i];
    // Later segments get their start moved while their left neighbour is handled, so only the
    // first is done here.
    if (i == 0) s.start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(s.start) - pad));
    if (i + 1 < speeches.size()) {
      auto& next = speeches[i + 1];
      const std::int64_t gap = static_cast<std::int64_t>(next.start) - static_cast<std::int64_t>(s.end);
      if (gap < 2 * pad) {
        // Both sides take half, rounded down, so they never overlap; an odd gap leaves one sample
        // between them.
        s.end += static_cast<std::uint64_t>(gap / 2);
        next.start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(next.start) - gap / 2));
      } else {
        s.end = static_cast<std::uint64_t>(std::min(total, static_cast<std::int64_t>(s.end) + pad));
        next.start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, static_cast<std::int64_t>(next.start) - pad));
      }
    } else {
      s.end = static_cast<std::uint64_t>(std::min(total, static_cast<std::int64_t>(s.end) + pad));
    }
  }
  return speeches;
}

}  // namespace silero_vad
