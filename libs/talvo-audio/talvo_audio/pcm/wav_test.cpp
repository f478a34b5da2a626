/*
 * Checks the WAV writer byte by byte, then the reader against the writer's output and against
 * hand-built containers. `fmt16` makes a plain format chunk and `wav_with` wraps it with a data
 * chunk whose declared length is chosen separately from its bytes. That way each case can break
 * one property and expect the matching message.
 */
#include "talvo_audio/pcm/wav.h"

#include <gtest/gtest.h>

#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo_audio::pcm {
namespace {

std::uint32_t u32(const std::string& b, std::size_t at) {
  // Going through unsigned char keeps bytes above 0x7f from being sign-extended into the higher
  // ones.
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
         static_cast<unsigned char>(b[at + 2]) << 16 | std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24;
}

TEST(PcmToWav, WritesTheCanonicalHeaderThenTheSamples) {
  const std::string pcm = samples_to_bytes(std::vector<std::int16_t>{1, -2, 32767});
  const auto wav = pcm16_to_wav(pcm, 44100);
  ASSERT_TRUE(wav);
  // The lengths and rates are little-endian: 0x2a = 36 + 6 bytes, 0xac44 = 44100 Hz, 0x15888 =
  // 88200 bytes per second, 2 bytes per frame and 16 bits. The explicit length of 44 is needed
  // because the literal contains zero bytes.
  std::string expected("RIFF\x2a\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\x06\0\0\0",
                       44);
  expected += pcm;
  EXPECT_EQ(*wav, expected);
}

TEST(PcmToWav, EmptyInputGivesHeaderOnly) {
  const auto wav = pcm16_to_wav("", 16000);
  ASSERT_TRUE(wav);
  ASSERT_EQ(wav->size(), 44u);
  // The RIFF length leaves out its own eight leading bytes: 44 - 8 = 36.
  EXPECT_EQ(u32(*wav, 4), 36u);
  EXPECT_EQ(u32(*wav, 40), 0u);
}

TEST(PcmToWav, LimitsAndBadInput) {
  struct Case {
    std::size_t bytes;
    std::uint32_t rate;
    const char* error;  // nullptr: accepted
  };
  // The limit is rate * 120 * 2 bytes and is itself accepted: 3840000 at 16000 Hz, 240 at 1 Hz. A
  // rate of 0 would allow no bytes, so its message shows that the rate is tested before the
  // length.
  const Case cases[] = {
      {3840000, 16000, nullptr},
      {3840002, 16000, "Audio exceeds 120 seconds"},
      {3, 16000, "Invalid PCM audio"},
      {3, 96001, "Invalid PCM audio"},
      {2, 0, "Invalid PCM audio"},
      {2, 96001, "Invalid PCM audio"},
      {2, 96000, nullptr},
      {240, 1, nullptr},
      {242, 1, "Audio exceeds 120 seconds"},
  };
  for (const Case& c : cases) {
    const auto wav = pcm16_to_wav(std::string(c.bytes, '\x01'), c.rate);
    if (c.error == nullptr) {
      ASSERT_TRUE(wav) << c.bytes << " at " << c.rate;
      EXPECT_EQ(wav->size(), 44 + c.bytes);
      // The sample rate is stored at offset 24 of the header.
      EXPECT_EQ(u32(*wav, 24), c.rate);
    } else {
      ASSERT_FALSE(wav) << c.bytes << " at " << c.rate;
      EXPECT_EQ(wav.error().message(), c.error);
    }
  }
}

TEST(WavReader, ReadsWhatTheWriterWrites) {
  // Includes both ends of the 16-bit range, where a sign or byte-order mistake would show.
  const std::vector<std::int16_t> samples{0, -32768, 32767, 5};
  const auto wav = pcm16_to_wav(samples_to_bytes(samples), 8000);
  ASSERT_TRUE(wav);
  const auto parsed = read_wav(*wav);
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_EQ(parsed->channels, 1);
  EXPECT_EQ(parsed->sample_rate, 8000u);
  EXPECT_EQ(parsed->bits_per_sample, 16);
  EXPECT_FALSE(parsed->is_float);
  const auto read = read_pcm16_samples(*parsed);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, samples);
}

// A WAV with a chosen format chunk and data, for the reader's error cases.
std::string wav_with(std::string fmt, std::string data, std::uint32_t data_len) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  // The RIFF length is left at 0 because the reader does not look at it.
  std::string out = "RIFF" + le32(0) + "WAVE";
  out += "LIST" + le32(3) + "abc" + std::string(1, '\0');  // an odd chunk with its pad byte
  out += "fmt " + le32(static_cast<std::uint32_t>(fmt.size())) + fmt;
  // `data_len` need not match the size of `data`, so a chunk can claim more than it holds.
  out += "data" + le32(data_len) + data;
  return out;
}
// Channels, alignment and bits fill just their low byte, so they must stay below 256; the tag gets
// both bytes for values such as 0xFFFE. The byte rate stays zero, as the reader skips it.
std::string fmt16(std::uint16_t tag, std::uint16_t channels, std::uint16_t align, std::uint16_t bits) {
  std::string f(16, '\0');
  f[0] = static_cast<char>(tag), f[1] = static_cast<char>(tag >> 8);
  f[2] = static_cast<char>(channels);
  f[4] = static_cast<char>(0x40), f[5] = static_cast<char>(0x1f);  // 8000 Hz
  f[12] = static_cast<char>(align);
  f[14] = static_cast<char>(bits);
  return f;
}

TEST(WavReader, RejectsOddContainersWithASentenceEach) {
  struct Case {
    std::string bytes;
    const char* error;
  };
  // The cuts follow from the layout: 12 bytes of RIFF header, 12 of LIST, 24 of fmt and 8 of data
  // header. Keeping 48 ends right after the fmt chunk, and keeping 40 leaves 8 of its 16 bytes.
  const Case cases[] = {
      {"", "truncated WAV header"},
      {std::string("RIFX\0\0\0\0WAVE", 12), "no RIFF tag found"},
      {std::string("RIFF\0\0\0\0WAVX", 12), "no WAVE tag found"},
      {std::string("RIFF\0\0\0\0WAVE", 12), "no fmt chunk found"},
      {wav_with(fmt16(1, 1, 2, 16).substr(0, 14), "", 0), "malformed fmt chunk: shorter than 16 bytes"},
      {wav_with(fmt16(85, 1, 2, 16), "", 0), "unsupported WAV format tag 85"},
      {wav_with(fmt16(1, 0, 2, 16), "", 0), "malformed fmt chunk: zero channels"},
      {wav_with(fmt16(1, 2, 3, 16), "", 0), "malformed fmt chunk: block alignment does not fit the channel count"},
      {wav_with(fmt16(1, 1, 1, 16), "", 0), "malformed fmt chunk: bits per sample exceed the block alignment"},
      {wav_with(fmt16(1, 1, 2, 16), "abc", 3), "data chunk length is not a multiple of the frame size"},
      {wav_with(fmt16(1, 1, 2, 16), "", 0).substr(0, 48), "no data chunk found"},
      {wav_with(fmt16(1, 1, 2, 16), "", 0).substr(0, 40), "truncated fmt chunk"},
  };
  for (const Case& c : cases) {
    const auto parsed = read_wav(c.bytes);
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error().message(), c.error);
  }
}

TEST(WavReader, ReadsExtensibleFormatChunks) {
  // WAVE_FORMAT_EXTENSIBLE: 24 valid bits in 32-bit words, sub-format PCM; then float.
  std::string fmt = fmt16(0xFFFE, 1, 4, 32);
  // Brings the chunk to 40 bytes: extension size 0x16 = 22, valid bits 0x18 = 24, a four-byte
  // channel mask, then the sub-format, whose first two bytes sit at offset 24.
  fmt += std::string("\x16\0\x18\0\x04\0\0\0\x01\0", 10) + std::string(14, '\0');
  const auto pcm = read_wav(wav_with(fmt, "abcd", 4));
  ASSERT_TRUE(pcm) << pcm.error().message();
  EXPECT_EQ(pcm->bits_per_sample, 24);
  EXPECT_EQ(pcm->bytes_per_sample, 4);
  EXPECT_FALSE(pcm->is_float);
  // Only the sub-format changes, so the float flag must come from there and not from the outer
  // tag.
  fmt[24] = 3;
  const auto floats = read_wav(wav_with(fmt, "abcd", 4));
  ASSERT_TRUE(floats);
  EXPECT_TRUE(floats->is_float);
  const auto short_ext = read_wav(wav_with(fmt.substr(0, 30), "", 0));
  ASSERT_FALSE(short_ext);
  EXPECT_EQ(short_ext.error().message(), "malformed extensible fmt chunk");
}

TEST(WavReader, SampleDataMustBePresentAndTwoBytesWide) {
  // The length is even and so passes the frame-size test. read_wav accepts it with two bytes
  // present, and the shortage is reported when samples are asked for.
  const auto short_data = read_wav(wav_with(fmt16(1, 1, 2, 16), "ab", 0xfffffffe));
  ASSERT_TRUE(short_data);
  const auto samples = read_pcm16_samples(*short_data);
  ASSERT_FALSE(samples);
  EXPECT_EQ(samples.error().message(), "sample data ends early");

  // 16 bits stored in three bytes make a valid container, but not one that can be read as 16-bit
  // samples.
  const auto wide = read_wav(wav_with(fmt16(1, 1, 3, 16), "abc", 3));
  ASSERT_TRUE(wide);
  ASSERT_FALSE(read_pcm16_samples(*wide));
}

}  // namespace
}  // namespace talvo_audio::pcm
