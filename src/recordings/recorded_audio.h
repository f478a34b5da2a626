#pragma once
// A finished recording's bytes with what they hold. The buffer is shared so
// that a job, its retry and the recording-save worker copy no audio.

#include <cstdint>
#include <memory>
#include <string>

namespace talvo::recordings {

enum class AudioKind : std::uint8_t {
  Wav,     // a WAV file, encoded to Ogg Opus before a file upload
  Ogg,     // an Ogg Opus file
  Stream,  // a WAV file whose samples are streamed again
};

struct RecordedAudio {
  AudioKind kind = AudioKind::Stream;
  std::shared_ptr<const std::string> bytes;

  static RecordedAudio of(AudioKind kind, std::string bytes) {
    return RecordedAudio{kind, std::make_shared<const std::string>(std::move(bytes))};
  }
};

}  // namespace talvo::recordings
