#pragma once
// Incremental conversion of captured PCM16 at any rate from 1 to 96000 Hz to
// PCM16 bytes at 24 kHz, for a recording streamed while it is made. The total
// output is exactly ceil(input samples x 24000 / rate) samples long.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "talvo_audio/pcm/band_limited_resampler.h"

namespace talvo_audio::pcm {

inline constexpr std::uint32_t kStreamRate = 24000;

// Input frames per resampler call: 20 ms of input, between 1 and 1024.
std::size_t stream_chunk_frames(std::uint32_t input_rate);

class PcmStreamResampler {
 public:
  static std::expected<PcmStreamResampler, base::Error> create(std::uint32_t input_rate);

  std::expected<std::string, base::Error> push(std::span<const std::int16_t> samples);
  // Called once, after the last push.
  std::expected<std::string, base::Error> finish();

  bool passes_through() const { return !resampler_.has_value(); }
  std::size_t chunk() const { return chunk_; }

 private:
  PcmStreamResampler(std::uint32_t input_rate, std::optional<BandLimitedResampler> resampler, std::size_t chunk);
  // Runs one chunk (partial when fewer frames are pending) and appends the
  // produced samples, after the start-up skip, to `out`.
  std::expected<std::size_t, base::Error> run_chunk(std::string& out);

  std::vector<float> pending_;
  std::size_t pending_start_ = 0;
  std::optional<BandLimitedResampler> resampler_;
  std::size_t chunk_;
  std::size_t skip_ = 0;
  std::uint64_t total_in_ = 0;
  std::uint64_t out_frames_ = 0;
  std::uint32_t input_rate_;
  std::vector<float> produced_;
};

}  // namespace talvo_audio::pcm
