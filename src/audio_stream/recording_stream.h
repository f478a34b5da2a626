#pragma once
// The body of a live upload: a byte reader that waits for captured samples in
// the shared recorder, resamples them to 24 kHz and hands them out as frames of
// a u32 little-endian length and 1 to 8192 bytes of PCM16, ended by a frame of
// length 0. It fails when the recording is refused or cancelled, when the
// recorder breaks, or when the stream has run longer than 135 s.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "talvo_audio/capture/recorder.h"
#include "talvo_audio/pcm/stream_resampler.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo::audio_stream {

inline constexpr std::size_t kMaxSamplesPerPush = 4096;
inline constexpr std::size_t kMaxFrameBytes = 8192;
inline constexpr std::chrono::milliseconds kIdleWait{10};
inline constexpr std::chrono::seconds kLongestStream{135};

class RecordingStream {
 public:
  // A rate outside 1 to 96000 Hz is a programming error and stops the program.
  static RecordingStream create(std::shared_ptr<audio::Recorder> recorder, std::uint32_t rate);

  // Bytes written into `destination`: 0 only at the end of the body or for an
  // empty destination. Blocks while the recording is still being made.
  std::expected<std::size_t, base::Error> read(std::span<char> destination);

  const std::shared_ptr<audio::Recorder>& recorder() const { return recorder_; }

 private:
  RecordingStream(talvo_audio::pcm::PcmStreamResampler resampler, std::shared_ptr<audio::Recorder> recorder);
  void frame_into_pending(std::string_view bytes);

  talvo_audio::pcm::PcmStreamResampler resampler_;
  std::string pending_;
  std::size_t position_ = 0;
  std::chrono::steady_clock::time_point started_at_;
  std::shared_ptr<audio::Recorder> recorder_;
  std::uint64_t consumed_ = 0;
  bool finished_ = false;
};

// A finished WAV recording (mono, 16-bit, 1 to 96000 Hz, at most 120 s) as a
// finished live stream.
std::expected<RecordingStream, base::Error> decode_stream_recording(std::string_view wav);

// The samples of a WAV file that the live stream takes: mono 16-bit integer
// samples at 1 to 96000 Hz ("Invalid streaming recording" otherwise), at most
// 120 s ("Recording is too long"); the WAV reader's errors are passed on.
std::expected<std::vector<std::int16_t>, base::Error> streamable_samples(const talvo_audio::pcm::WavFile& wav);

}  // namespace talvo::audio_stream
