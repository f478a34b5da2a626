#pragma once
// Sealing a finished recording: too short or too quiet recordings, and those
// the speech detector finds empty, are refused with a sentence for the user;
// an accepted one comes back as a WAV of the captured samples. The recorder's
// state then tells a running live stream to finish (Sealed) or stop (Cancelled).

#include <cstdint>
#include <expected>
#include <string>

#include "audio/speech_check.h"
#include "base/error.h"
#include "talvo_audio/capture/recorder.h"

namespace talvo::audio {

struct RecordingRejected {
  enum class Reason { TooShort, NoSpeech };
  Reason reason;

  std::string message() const {
    return reason == Reason::TooShort ? "Recording is too short. Hold the shortcut while you speak, then release."
                                      : "No speech was detected. Try speaking closer to the microphone.";
  }
  // The diagnostic form: the reason's name.
  std::string debug() const { return reason == Reason::TooShort ? "TooShort" : "NoSpeech"; }
};

std::expected<std::string, base::Error> seal_recording(Recorder& recorder, std::uint32_t rate,
                                                       const SpeechCheck& speech = detector_verdict);

// ceil(rate x 300 / 1000) samples.
std::uint64_t shortest_recording(std::uint32_t rate);

}  // namespace talvo::audio
