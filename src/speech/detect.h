#pragma once
// Whether a recording holds speech, by the process-wide speech detector.

#include <cstdint>
#include <span>
#include <vector>

namespace talvo::speech {

enum class SpeechVerdict : std::uint8_t { NoSpeech = 0, Speech = 1, Unavailable = 2 };

// 16-bit samples at `rate` Hz to floats at 16 kHz by linear interpolation (no filter).
std::vector<float> pcm16_to_f32_16k(std::span<const std::int16_t> samples, std::uint32_t rate);

// Runs the detector over 4-second windows that overlap by 0.5 s, stopping at the
// first window with a speech segment. Unavailable while the model is not loaded
// or when the detector fails.
SpeechVerdict detect_speech(std::span<const float> samples);

}  // namespace talvo::speech
