#pragma once
// WAV (16-bit mono, 1 to 96000 Hz, at most 120 s) to Opus in Ogg: resampled to
// 48 kHz, 20 ms frames at 64 kb/s, one logical stream of at most 2000000 bytes.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "talvo_audio/encode/ogg_opus_stream_encoder.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo_audio::encode {

inline constexpr std::size_t kMaxOggOpusBytes = 2000000;
inline constexpr std::uint32_t kOggSerial = 0x54414C56;  // "TALV"

std::expected<std::string, base::Error> encode_wav_to_ogg_opus(std::string_view wav);

// The same from a WAV file on disk, read 20 ms at a time, each page handed to
// `sink` as it is completed. The header is checked before any sample is read.
std::expected<void, base::Error> encode_wav_file_to_ogg_opus(const std::filesystem::path& wav, PageSink sink);

// Whether the encoder takes a WAV of this form and length, with its sentence when not.
std::expected<void, base::Error> check_encodable(const pcm::WavFile& wav);

// Whether `bytes` of output are within the size limit; the encoder refuses a
// page that would take its output past it.
std::expected<void, base::Error> check_ogg_opus_size(std::uint64_t bytes);

// "talvo-audio " and the libopus version in use.
std::string opus_vendor_string();

}  // namespace talvo_audio::encode
