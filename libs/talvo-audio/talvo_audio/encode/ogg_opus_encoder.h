#pragma once
// WAV (16-bit mono, 1 to 96000 Hz, at most 120 s) to Opus in Ogg: resampled to
// 48 kHz, 20 ms frames at 64 kb/s, one logical stream of at most 2000000 bytes.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo_audio::encode {

inline constexpr std::size_t kMaxOggOpusBytes = 2000000;
inline constexpr std::uint32_t kOggSerial = 0x54414C56;  // "TALV"

std::expected<std::string, base::Error> encode_wav_to_ogg_opus(std::string_view wav);

// The encoder's last step: output above the size limit is refused.
std::expected<std::string, base::Error> within_ogg_opus_limit(std::string encoded);

// "talvo-audio " and the libopus version in use.
std::string opus_vendor_string();

}  // namespace talvo_audio::encode
