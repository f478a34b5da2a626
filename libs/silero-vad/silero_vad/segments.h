#pragma once
// Turning per-window speech probabilities into speech segments.

#include <cstdint>
#include <span>
#include <vector>

namespace silero_vad {

struct Params {
  double threshold = 0.5;
  // Below this a window counts as silence; negative means max(0.01, threshold - 0.15).
  double neg_threshold = -1.0;
  std::uint32_t min_speech_ms = 250;
  std::uint32_t min_silence_ms = 100;
  std::uint32_t speech_pad_ms = 30;
  // 0 means no limit.
  std::uint32_t max_speech_ms = 0;
};

// A segment in samples of the audio, [start, end).
struct Segment {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const Segment&) const = default;
};

// `probs` holds one probability per window of `window` samples over audio of
// `length` samples at `rate` Hz.
std::vector<Segment> find_segments(std::span<const float> probs, std::uint64_t length, const Params& params,
                                   int rate, int window);

}  // namespace silero_vad
