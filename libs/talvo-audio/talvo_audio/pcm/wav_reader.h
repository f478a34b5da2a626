#pragma once
// Reading the header and samples of a RIFF/WAVE file held in memory. The
// reader never trusts a declared length: it allocates only for bytes present.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace talvo_audio::pcm {

struct WavFile {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits_per_sample = 0;  // valid bits of each sample
  std::uint16_t bytes_per_sample = 0;  // storage width of one sample of one channel
  bool is_float = false;
  std::uint32_t declared_data_bytes = 0;
  std::string_view data;  // the data chunk's bytes that are present in the input

  // Samples (of all channels) that the data chunk declares.
  std::uint64_t declared_samples() const { return declared_data_bytes / bytes_per_sample; }
};

// Errors are lower-case phrases that say what is wrong with the container.
std::expected<WavFile, base::Error> read_wav(std::string_view bytes);

// The first bytes of a WAV file: "RIFF", a length and "WAVE".
inline constexpr std::size_t kRiffHeaderBytes = 12;
// read_wav's verdict on those bytes alone, so that a reader can refuse a file
// that is not WAV before reading any more of it.
std::expected<void, base::Error> check_riff_header(std::string_view first_bytes);

// Every sample as a 16-bit integer; fails when samples are stored with another
// width or when the data chunk ends before its declared length.
std::expected<std::vector<std::int16_t>, base::Error> read_pcm16_samples(const WavFile& wav);

}  // namespace talvo_audio::pcm
