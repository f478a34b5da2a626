#pragma once
// How sealing asks the local speech detector whether a loud enough recording
// holds speech. The check is a parameter so that tests can give a verdict.

#include <cstdint>
#include <functional>
#include <span>

#include "speech/detect.h"

namespace talvo::audio {

using speech::SpeechVerdict;

// Given the captured 16-bit samples and their rate.
using SpeechCheck = std::function<SpeechVerdict(std::span<const std::int16_t> samples, std::uint32_t rate)>;

// The process-wide detector: Unavailable while its model is not loaded.
SpeechVerdict detector_verdict(std::span<const std::int16_t> samples, std::uint32_t rate);

}  // namespace talvo::audio
