#pragma once
// The seam through which sealing asks the local speech detector whether a
// loud enough recording holds speech. Until a detector is joined in, every
// check answers Unavailable, and recordings are judged by length and loudness.

#include <cstdint>
#include <functional>
#include <span>

namespace talvo::audio {

enum class SpeechVerdict : std::uint8_t { NoSpeech = 0, Speech = 1, Unavailable = 2 };

// Given the captured 16-bit samples and their rate.
using SpeechCheck = std::function<SpeechVerdict(std::span<const std::int16_t> samples, std::uint32_t rate)>;

inline SpeechVerdict speech_unavailable(std::span<const std::int16_t>, std::uint32_t) {
  return SpeechVerdict::Unavailable;
}

}  // namespace talvo::audio
