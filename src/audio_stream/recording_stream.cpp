/*
 * Streams a recording as length-prefixed frames while it may still be growing. read hands out
 * pending bytes first; when they run out it resamples the next stretch of the recorder's samples,
 * or sleeps until there are some. Once the recorder is Sealed and everything is consumed, the
 * resampler's tail and a zero length end the stream. A finished WAV takes the same path through
 * decode_stream_recording.
 */
#include "audio_stream/recording_stream.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo::audio_stream {
namespace {

base::Error cancelled() { return base::Error("Recording cancelled or timed out"); }

// Little-endian on any machine: 300 (0x12C) is written as 2C 01 00 00.
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

RecordingStream::RecordingStream(talvo_audio::pcm::PcmStreamResampler resampler,
                                 std::shared_ptr<audio::Recorder> recorder)
    : resampler_(std::move(resampler)), started_at_(std::chrono::steady_clock::now()), recorder_(std::move(recorder)) {}

RecordingStream RecordingStream::create(std::shared_ptr<audio::Recorder> recorder, std::uint32_t rate) {
  auto resampler = talvo_audio::pcm::PcmStreamResampler::create(rate);
  // An unsupported rate ends the program here, so callers must check it first, as
  // streamable_samples does.
  if (!resampler) base::fatal("capture rate is in range");
  return RecordingStream(std::move(*resampler), std::move(recorder));
}

void RecordingStream::frame_into_pending(std::string_view bytes) {
  // Empty input writes no frame at all, which matters because a zero length marks the end of the
  // stream.
  for (std::size_t at = 0; at < bytes.size(); at += kMaxFrameBytes) {
    const std::size_t n = std::min(kMaxFrameBytes, bytes.size() - at);
    put_u32(pending_, static_cast<std::uint32_t>(n));
    pending_.append(bytes.substr(at, n));
  }
}

std::expected<std::size_t, base::Error> RecordingStream::read(std::span<char> destination) {
  // Here 0 only means there was no room; with a non-empty destination it means the end of the
  // stream.
  if (destination.empty()) return 0;
  while (true) {
    if (position_ < pending_.size()) {
      const std::size_t n = std::min(destination.size(), pending_.size() - position_);
      std::memcpy(destination.data(), pending_.data() + position_, n);
      position_ += n;
      return n;
    }
    if (finished_) {
      recorder_->drained_at.set(std::chrono::steady_clock::now());
      return 0;
    }
    recorder_->consumed.store(consumed_);
    // The state is read before the samples. In the other order, samples added just before sealing
    // could be missed: none seen, then Sealed seen, and the stream would finish without them.
    const audio::RecorderState state = recorder_->state();
    if (state == audio::RecorderState::Cancelled) return std::unexpected(cancelled());
    // The time runs from construction, and is checked only when no pending bytes are left to
    // deliver.
    if (std::chrono::steady_clock::now() - started_at_ > kLongestStream) return std::unexpected(cancelled());

    std::string produced;
    bool pushed = false;
    {
      auto samples = recorder_->samples.lock();
      if (samples.poisoned()) return std::unexpected(base::Error("Recording buffer unavailable"));
      // The cap limits how long one push holds the lock, which has to cover the push because the
      // span points into the shared vector.
      const std::uint64_t end = std::min<std::uint64_t>(consumed_ + kMaxSamplesPerPush, samples->size());
      if (end > consumed_) {
        auto bytes = resampler_.push(std::span(samples->data() + consumed_, static_cast<std::size_t>(end - consumed_)));
        if (!bytes) return std::unexpected(bytes.error());
        consumed_ = end;
        produced = std::move(*bytes);
        pushed = true;
      }
    }
    pending_.clear();
    position_ = 0;
    // Tests pushed rather than produced, since the resampler may take samples in without giving
    // bytes out yet.
    if (pushed) {
      frame_into_pending(produced);
      continue;
    }
    // Reached only when nothing was left to push, so the tail follows the last sample.
    if (state == audio::RecorderState::Sealed) {
      auto tail = resampler_.finish();
      if (!tail) return std::unexpected(tail.error());
      frame_into_pending(*tail);
      put_u32(pending_, 0);
      finished_ = true;
      continue;
    }
    // The lock is already released here, so the capture can add samples during the wait.
    std::this_thread::sleep_for(kIdleWait);
  }
}

std::expected<std::vector<std::int16_t>, base::Error> streamable_samples(const talvo_audio::pcm::WavFile& wav) {
  if (wav.channels != 1 || wav.bits_per_sample != 16 || wav.is_float ||
      !talvo_audio::pcm::rate_in_range(wav.sample_rate)) {
    return std::unexpected(base::Error("Invalid streaming recording"));
  }
  auto samples = talvo_audio::pcm::read_pcm16_samples(wav);
  if (!samples) return std::unexpected(samples.error());
  // Widened to 64 bits so that the product can't overflow.
  if (samples->size() > std::uint64_t{wav.sample_rate} * talvo_audio::pcm::kMaxSeconds) {
    return std::unexpected(base::Error("Recording is too long"));
  }
  return samples;
}

std::expected<RecordingStream, base::Error> decode_stream_recording(std::string_view bytes) {
  auto wav = talvo_audio::pcm::read_wav(bytes);
  if (!wav) return std::unexpected(wav.error());
  auto samples = streamable_samples(*wav);
  if (!samples) return std::unexpected(samples.error());
  return RecordingStream::create(audio::Recorder::from_samples(std::move(*samples)), wav->sample_rate);
}

}  // namespace talvo::audio_stream
