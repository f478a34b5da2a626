#pragma once
// A band-limited mono resampler between two fixed rates (libsoxr), fed in
// chunks of a fixed number of input frames. Its output is time-aligned with
// its input: the filter's delay is absorbed inside, so the reported output
// delay is 0 and the first output frame belongs to the first input frame.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "base/error.h"

struct soxr;

namespace talvo_audio::pcm {

class BandLimitedResampler {
 public:
  static std::expected<BandLimitedResampler, base::Error> create(std::uint32_t input_rate,
                                                                 std::uint32_t output_rate,
                                                                 std::size_t chunk);

  // Frames of output that precede the first real output frame.
  std::size_t output_delay() const { return 0; }
  std::size_t chunk() const { return chunk_; }

  // Resamples one chunk. `input` holds exactly `chunk()` frames for a full call;
  // a partial call gives fewer and the rest is padded with silence. Output is
  // appended to `out`.
  std::expected<void, base::Error> process_chunk(std::span<const float> input, std::vector<float>& out);

  // Resamples `input` as given (any length, no padding), appending to `out`.
  std::expected<void, base::Error> process(std::span<const float> input, std::vector<float>& out);
  // Ends the signal (no further use): appends what the filter still holds. The
  // output may then run past ceil(frames x output rate / input rate) frames.
  std::expected<void, base::Error> drain(std::vector<float>& out);

 private:
  struct Free {
    void operator()(soxr* s) const;
  };
  BandLimitedResampler(soxr* handle, std::uint32_t input_rate, std::uint32_t output_rate, std::size_t chunk);
  std::expected<void, base::Error> feed(const float* input, std::size_t frames, std::vector<float>& out);

  std::unique_ptr<soxr, Free> handle_;
  std::uint32_t input_rate_;
  std::uint32_t output_rate_;
  double ratio_;
  std::size_t chunk_;
  std::vector<float> padded_;
};

}  // namespace talvo_audio::pcm
