/*
 * Runs a one-channel float stream through soxr and appends the output to the caller's vector.
 * process_chunk, process and drain differ only in how they prepare the input; all of them end in
 * feed, which loops over soxr_process. The filter history lives in the soxr handle between calls,
 * so input must arrive in signal order, and drain comes last because it tells soxr that the input
 * has ended.
 */
#include "talvo_audio/pcm/band_limited_resampler.h"

#include <soxr.h>

#include <cmath>
#include <string>

namespace talvo_audio::pcm {

void BandLimitedResampler::Free::operator()(soxr* s) const { soxr_delete(s); }

BandLimitedResampler::BandLimitedResampler(soxr* handle, std::uint32_t input_rate, std::uint32_t output_rate,
                                           std::size_t chunk)
    : handle_(handle),
      input_rate_(input_rate),
      output_rate_(output_rate),
      ratio_(static_cast<double>(output_rate) / input_rate),
      chunk_(chunk),
      padded_(chunk, 0.0f) {}

std::expected<BandLimitedResampler, base::Error> BandLimitedResampler::create(std::uint32_t input_rate,
                                                                              std::uint32_t output_rate,
                                                                              std::size_t chunk) {
  // Checked before the constructor runs, since ratio_ divides by the input rate.
  if (input_rate == 0 || output_rate == 0 || chunk == 0) {
    return std::unexpected(base::Error("resampler rates and chunk must be positive"));
  }
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // With one channel a frame is a single float, so frame counts and vector sizes can be used
  // interchangeably here.
  soxr* handle = soxr_create(input_rate, output_rate, 1, &error, &io, &quality, nullptr);
  if (handle == nullptr || error != nullptr) {
    if (handle != nullptr) soxr_delete(handle);
    return std::unexpected(base::Error(std::string("could not create the resampler: ") +
                                       (error != nullptr ? error : "unknown failure")));
  }
  return BandLimitedResampler(handle, input_rate, output_rate, chunk);
}

std::expected<void, base::Error> BandLimitedResampler::feed(const float* input, std::size_t frames,
                                                            std::vector<float>& out) {
  // Room for everything this input can produce plus what the filter held back;
  // soxr is called again while it fills the room completely.
  const std::size_t room = static_cast<std::size_t>(std::ceil(frames * ratio_)) + 64;
  // A null input is soxr's end-of-input signal, so callers with real samples must never pass a
  // null pointer.
  const bool flush = input == nullptr;
  std::size_t fed = 0;
  while (true) {
    const std::size_t base = out.size();
    // The vector grows by the full room so that soxr can write straight into its tail, then
    // shrinks to what was made. For 960 frames from 48000 to 24000 Hz the room is 480 + 64 = 544.
    // On an error, output from earlier rounds remains in the vector.
    out.resize(base + room);
    std::size_t used = 0;
    std::size_t made = 0;
    const soxr_error_t error = soxr_process(handle_.get(), flush ? nullptr : input + fed, flush ? 0 : frames - fed,
                                            &used, out.data() + base, room, &made);
    out.resize(base + made);
    if (error != nullptr) return std::unexpected(base::Error(std::string("resampling failed: ") + error));
    fed += used;
    // Completely filled room may mean that more output is waiting, so the loop ends only when room
    // is left over and all input has been taken.
    if (made < room && (flush || fed == frames)) return {};
  }
}

std::expected<void, base::Error> BandLimitedResampler::process_chunk(std::span<const float> input,
                                                                     std::vector<float>& out) {
  if (input.size() > chunk_) {
    return std::unexpected(base::Error("PCM resampler input: " + std::to_string(input.size()) +
                                       " frames given where a chunk holds " + std::to_string(chunk_)));
  }
  const float* frames = input.data();
  if (input.size() < chunk_) {
    // The whole buffer is cleared first because an earlier partial chunk may have left samples in
    // it. An empty input thus becomes a full chunk of silence, which PcmStreamResampler::finish
    // relies on to push out the tail.
    std::fill(padded_.begin(), padded_.end(), 0.0f);
    std::copy(input.begin(), input.end(), padded_.begin());
    frames = padded_.data();
  }
  return feed(frames, chunk_, out);
}

std::expected<void, base::Error> BandLimitedResampler::process(std::span<const float> input,
                                                               std::vector<float>& out) {
  // An empty span may have a null data pointer, which feed would take as the end of the signal.
  if (input.empty()) return {};
  return feed(input.data(), input.size(), out);
}

std::expected<void, base::Error> BandLimitedResampler::drain(std::vector<float>& out) {
  // The filter's flush rounds the output length down; a few frames of silence
  // past the end make sure the last partial output frame is produced too.
  const std::vector<float> silence(input_rate_ / output_rate_ + 2, 0.0f);
  // The silence has to go in before the flush. From 96000 to 24000 Hz it is 4 + 2 = 6 input
  // frames, or one and a half output frames.
  if (auto ok = feed(silence.data(), silence.size(), out); !ok) return ok;
  return feed(nullptr, 0, out);
}

}  // namespace talvo_audio::pcm
