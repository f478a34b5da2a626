#pragma once
// Writing a recorder's capture as a 16-bit mono PCM WAV file with the
// canonical 44-byte header: samples computed from a synthetic source as they
// are written, or the samples a microphone captured.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "base/error.h"
#include "kelp/tooling/recorder/signal.h"

namespace kelp::tooling::recorder {

// The most samples whose RIFF size (36 + 2 n) fits in 32 bits.
inline constexpr std::uint64_t max_wav_samples = 2'147'483'629;

// Writes samples 0 .. n-1 of `source` to `path`. A write that fails part-way
// leaves a shorter file whose header describes the samples it holds.
std::expected<void, base::Error> write_wav(const std::filesystem::path& path, const SignalSource& source,
                                           std::uint32_t sample_rate, std::uint64_t n);
// Writes `samples` as they are, with the same failures.
std::expected<void, base::Error> write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                                           std::uint32_t sample_rate);

}  // namespace kelp::tooling::recorder
