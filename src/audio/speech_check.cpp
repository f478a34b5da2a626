/*
 * Resamples the recording to 16 kHz floats and returns the detector's verdict.
 */
#include "audio/speech_check.h"

namespace talvo::audio {

SpeechVerdict detector_verdict(std::span<const std::int16_t> samples, std::uint32_t rate) {
  return speech::detect_speech(speech::pcm16_to_f32_16k(samples, rate));
}

}  // namespace talvo::audio
