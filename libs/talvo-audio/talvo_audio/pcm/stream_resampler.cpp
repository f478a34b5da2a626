/*
 * Turns pushed 16-bit samples into 24 kHz bytes, either directly when the rate already matches or
 * through a band-limited resampler in fixed chunks. push converts samples to floats and runs every
 * full chunk; finish runs padded chunks until the expected length is reached, then trims the
 * excess. Both use run_chunk, which advances pending_start_ and counts output in out_frames_, the
 * figure finish compares with the input total.
 */
#include "talvo_audio/pcm/stream_resampler.h"

#include <algorithm>

#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::pcm {

// 44100 Hz gives 882 frames, while 96000 Hz would give 1920 and is capped at 1024. Below 50 Hz the
// division would yield 0, a chunk size the resampler's create rejects.
std::size_t stream_chunk_frames(std::uint32_t input_rate) {
  if (input_rate < 50) return 1;
  return std::min<std::size_t>(input_rate / 50, 1024);
}

PcmStreamResampler::PcmStreamResampler(std::uint32_t input_rate, std::optional<BandLimitedResampler> resampler,
                                       std::size_t chunk)
    : resampler_(std::move(resampler)), chunk_(chunk), input_rate_(input_rate) {
  if (resampler_) skip_ = resampler_->output_delay();
}

std::expected<PcmStreamResampler, base::Error> PcmStreamResampler::create(std::uint32_t input_rate) {
  if (!rate_in_range(input_rate)) return std::unexpected(base::Error("Invalid PCM sample rate"));
  const std::size_t chunk = stream_chunk_frames(input_rate);
  if (input_rate == kStreamRate) return PcmStreamResampler(input_rate, std::nullopt, chunk);
  auto resampler = BandLimitedResampler::create(input_rate, kStreamRate, chunk);
  if (!resampler) return std::unexpected(resampler.error());
  return PcmStreamResampler(input_rate, std::move(*resampler), chunk);
}

std::expected<std::string, base::Error> PcmStreamResampler::push(std::span<const std::int16_t> samples) {
  // Counted before the check, so once the limit is passed, later pushes fail as well. At 24000 Hz
  // the limit is 2880000 samples.
  total_in_ += samples.size();
  if (total_in_ > std::uint64_t{input_rate_} * kMaxSeconds) {
    return std::unexpected(base::Error("Audio exceeds 120 seconds"));
  }
  if (!resampler_) {
    out_frames_ += samples.size();
    return samples_to_bytes(samples);
  }
  // Drop what earlier calls consumed before appending, so pending stays small.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(pending_start_));
  pending_start_ = 0;
  for (std::int16_t s : samples) pending_.push_back(to_float(s));
  std::string out;
  // Fewer than chunk_ samples remain afterwards; they wait for the next push or for finish.
  while (pending_.size() - pending_start_ >= chunk_) {
    if (auto ran = run_chunk(out); !ran) return std::unexpected(ran.error());
  }
  return out;
}

std::expected<std::string, base::Error> PcmStreamResampler::finish() {
  // Rounds up in integers: 1000 samples at 44100 Hz make 544.2 output samples, so 545 are
  // expected.
  const std::uint64_t expected = (total_in_ * kStreamRate + input_rate_ - 1) / input_rate_;
  std::string out;
  if (!resampler_) return out;  // every pushed sample was returned already
  while (out_frames_ < expected) {
    // A partial chunk with nothing pending still yields padded output, so this ends.
    if (auto ran = run_chunk(out); !ran) return std::unexpected(ran.error());
  }
  // Only samples in this call's string can still be removed, hence the cap at out.size() / 2; each
  // sample takes two bytes.
  const std::uint64_t surplus = std::min<std::uint64_t>(out_frames_ - expected, out.size() / 2);
  out.resize(out.size() - surplus * 2);
  out_frames_ = expected;
  return out;
}

std::expected<std::size_t, base::Error> PcmStreamResampler::run_chunk(std::string& out) {
  const std::size_t take = std::min(chunk_, pending_.size() - pending_start_);
  produced_.clear();
  auto ran = resampler_->process_chunk(std::span(pending_.data() + pending_start_, take), produced_);
  // Only the index moves here; the next push erases the consumed samples in one go.
  pending_start_ += take;
  if (!ran) return std::unexpected(ran.error());
  // The skip may be longer than one chunk's output, in which case the remainder carries over to
  // the next chunk.
  const std::size_t dropped = std::min(skip_, produced_.size());
  skip_ -= dropped;
  for (std::size_t i = dropped; i < produced_.size(); ++i) append_le16(out, from_float(produced_[i]));
  out_frames_ += produced_.size() - dropped;
  return produced_.size() - dropped;
}

}  // namespace talvo_audio::pcm
