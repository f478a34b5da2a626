/*
 * Walks the chunks of a RIFF/WAVE buffer until the data chunk and describes the samples without
 * copying them. `read_wav` checks the first twelve bytes, lets `read_format` fill in and validate
 * the format, and returns a view into the caller's buffer, which must outlive it.
 * `read_pcm16_samples` later turns that view into integers. The format has to come before the
 * data, because the frame size is needed to judge the data length.
 */
#include "talvo_audio/pcm/wav_reader.h"

#include <algorithm>
#include <string>

#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::pcm {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// The caller makes sure that four bytes exist at `at`. Bytes 40 1f 00 00 (hex) give 0x1f40 = 8000.
std::uint32_t u32_at(std::string_view b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
std::uint16_t u16_at(std::string_view b, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Fills `wav` as it goes, so after an error it may be half set; read_wav then returns the error
// and drops it.
std::expected<void, base::Error> read_format(std::string_view chunk, WavFile& wav) {
  if (chunk.size() < 16) return base::fail("malformed fmt chunk: shorter than 16 bytes");
  std::uint16_t tag = u16_at(chunk, 0);
  wav.channels = u16_at(chunk, 2);
  wav.sample_rate = u32_at(chunk, 4);
  const std::uint16_t block_align = u16_at(chunk, 12);
  wav.bits_per_sample = u16_at(chunk, 14);
  if (tag == kFormatExtensible) {
    // The extension is 22 bytes behind an 18-byte start, 40 in all, which also covers the read at
    // offset 24.
    if (chunk.size() < 40 || u16_at(chunk, 16) < 22) return base::fail("malformed extensible fmt chunk");
    const std::uint16_t valid_bits = u16_at(chunk, 18);
    // Zero leaves the container size in force. With 24 valid bits in 32, bits_per_sample becomes
    // 24 while the width still follows from the block alignment, 4 bytes.
    if (valid_bits != 0) {
      if (valid_bits > wav.bits_per_sample) return base::fail("malformed fmt chunk: valid bits exceed sample size");
      wav.bits_per_sample = valid_bits;
    }
    tag = u16_at(chunk, 24);  // the first two bytes of the sub-format GUID
  }
  if (tag != kFormatPcm && tag != kFormatFloat) {
    return base::fail("unsupported WAV format tag " + std::to_string(tag));
  }
  wav.is_float = tag == kFormatFloat;
  if (wav.channels == 0) return base::fail("malformed fmt chunk: zero channels");
  if (wav.bits_per_sample == 0) return base::fail("malformed fmt chunk: zero bits per sample");
  // Runs after the zero-channel test because it divides by the count. Refusing a zero alignment
  // keeps bytes_per_sample above 0, and read_wav and declared_samples() both divide by it.
  if (block_align == 0 || block_align % wav.channels != 0) {
    return base::fail("malformed fmt chunk: block alignment does not fit the channel count");
  }
  wav.bytes_per_sample = static_cast<std::uint16_t>(block_align / wav.channels);
  // One byte cannot hold 16 bits and is refused; 16 bits in three bytes are fine.
  if (std::uint32_t{wav.bytes_per_sample} * 8 < wav.bits_per_sample) {
    return base::fail("malformed fmt chunk: bits per sample exceed the block alignment");
  }
  return {};
}

}  // namespace

std::expected<void, base::Error> check_riff_header(std::string_view bytes) {
  if (bytes.size() < kRiffHeaderBytes) return base::fail("truncated WAV header");
  if (bytes.substr(0, 4) != "RIFF") return base::fail("no RIFF tag found");
  if (bytes.substr(8, 4) != "WAVE") return base::fail("no WAVE tag found");
  return {};
}

std::expected<WavFile, base::Error> read_wav(std::string_view bytes) {
  if (auto riff = check_riff_header(bytes); !riff) return std::unexpected(riff.error());
  WavFile wav;
  bool have_format = false;
  std::size_t at = 12;
  while (true) {
    // `at` never exceeds the size here, so the subtraction cannot wrap.
    if (bytes.size() - at < 8) return base::fail(have_format ? "no data chunk found" : "no fmt chunk found");
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t len = u32_at(bytes, at + 4);
    at += 8;
    const std::size_t left = bytes.size() - at;
    if (id == "data") {
      if (!have_format) return base::fail("data chunk found before the fmt chunk");
      if (len % (std::uint32_t{wav.bytes_per_sample} * wav.channels) != 0) {
        return base::fail("data chunk length is not a multiple of the frame size");
      }
      wav.declared_data_bytes = len;
      // A data chunk may be cut short: the declared length is kept beside the view of what is
      // present, so the caller can tell. This lets a mere prefix of a file be parsed.
      wav.data = bytes.substr(at, std::min<std::size_t>(len, left));
      return wav;
    }
    // Any chunk other than data must be complete, or there would be nothing to step over.
    if (len > left) return base::fail("truncated " + std::string(id == "fmt " ? "fmt" : "WAV") + " chunk");
    if (id == "fmt ") {
      if (have_format) return base::fail("more than one fmt chunk");
      if (auto ok = read_format(bytes.substr(at, len), wav); !ok) return std::unexpected(ok.error());
      have_format = true;
    }
    // Chunks are padded to an even length.
    at += len + (len & 1u);
    // A last chunk of odd length may lack its pad byte, which puts `at` one past the end. Clamping
    // it keeps the invariant above.
    if (at > bytes.size()) at = bytes.size();
  }
}

std::expected<std::vector<std::int16_t>, base::Error> read_pcm16_samples(const WavFile& wav) {
  if (wav.bytes_per_sample != 2) {
    return base::fail("samples are stored in " + std::to_string(wav.bytes_per_sample) + " bytes, not 2");
  }
  if (wav.data.size() < wav.declared_data_bytes) return base::fail("sample data ends early");
  std::vector<std::int16_t> out(wav.data.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(wav.data.data());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = read_le16(p + 2 * i);
  return out;
}

}  // namespace talvo_audio::pcm
