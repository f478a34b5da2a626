#pragma once
// The 44-byte header of a mono 16-bit PCM WAV file: what the service is sent
// and what kelp's recorders write.

#include <array>
#include <cstddef>
#include <cstdint>

namespace base {

inline constexpr std::size_t kWavHeaderBytes = 44;

// `data_bytes` is the size of the samples that follow the header.
std::array<std::uint8_t, kWavHeaderBytes> pcm16_mono_wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes);

}  // namespace base
