#pragma once
// Decoding a saved Ogg Opus recording to 48 kHz mono 16-bit samples for playback.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "base/error.h"

namespace talvo::sounds {

std::expected<std::vector<std::int16_t>, base::Error> decode_ogg_opus(std::span<const std::uint8_t> bytes);

}  // namespace talvo::sounds
