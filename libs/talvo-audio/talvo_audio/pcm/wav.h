#pragma once
// Wrapping PCM16 mono samples as a canonical 44-byte-header WAV file.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo_audio::pcm {

// `pcm` holds little-endian 16-bit mono samples at `sample_rate`.
std::expected<std::string, base::Error> pcm16_to_wav(std::string_view pcm, std::uint32_t sample_rate);

}  // namespace talvo_audio::pcm
