/*
 * Writes WAV files into temporary directories and checks them both at fixed header offsets and
 * through soxi, a reader independent of the writer. Further tests pin the conversion to 16 bits,
 * the error messages, and the state of a file whose writing is stopped by a size limit.
 */
#include "kelp/tooling/recorder/write_wav.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"
#include "kelp/video/testing/media_files.h"

namespace kelp::tooling::recorder {
namespace {

namespace fs = std::filesystem;
using video::testing::soxi;

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number from its highest byte down: 24 00 00 00 gives 36. The cast to an
// unsigned byte matters where char is signed, as a byte of 80 or more would otherwise fill the
// upper bits with ones.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + k]);
  return v;
}

// Sample i starts at byte 44 + 2i. The bytes 00 E0 make 57,344, which the cast to 16 bits turns
// into -8192.
std::int16_t sample_of(const std::string& b, std::size_t i) {
  return static_cast<std::int16_t>(static_cast<std::uint8_t>(b[44 + 2 * i]) | static_cast<std::uint8_t>(b[45 + 2 * i]) << 8);
}

TEST(WriteWav, TheHeaderDescribesTheSamplesAsSoxiReadsThem) {
  const base::testing::TempDir dir("kelp-wav");
  struct Case {
    SignalSource source;
    std::uint32_t rate;
    std::uint64_t n;
  };
  // Covers an empty recording, a single sample and an odd count. The count also names the file, so
  // it should differ between cases.
  const Case cases[] = {{Tone{}, 48'000, 96'000}, {Silence{}, 16'000, 0}, {Sine{}, 44'100, 1}, {Tone{}, 8'000, 12'345}};
  for (const Case& c : cases) {
    const fs::path wav = dir.path() / ("c" + std::to_string(c.n) + ".wav");
    ASSERT_TRUE(write_wav(wav, c.source, c.rate, c.n));
    const std::string b = bytes_of(wav);
    // Asserted, not just expected, because the reads below index into the header.
    ASSERT_EQ(b.size(), 44 + 2 * c.n);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: for 12,345 samples the file has
    // 24,734 bytes and the field says 24,726.
    EXPECT_EQ(u32_at(b, 4), 36 + 2 * c.n);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    // The byte rate, at two bytes a sample and one channel.
    EXPECT_EQ(u32_at(b, 28), c.rate * 2);
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(u32_at(b, 40), 2 * c.n);
    EXPECT_EQ(soxi(wav, "-s"), std::to_string(c.n));
    EXPECT_EQ(soxi(wav, "-r"), std::to_string(c.rate));
    EXPECT_EQ(soxi(wav, "-c"), "1");
    EXPECT_EQ(soxi(wav, "-b"), "16");
  }
}

TEST(WriteWav, SamplesAreClippedRoundedAndSilencedWhenNotANumber) {
  const base::testing::TempDir dir("kelp-wav");
  const auto odd = std::make_shared<const std::vector<float>>(std::vector<float>{NAN, 0.5f, -0.25f, 2.0f});
  struct Case {
    SignalSource source;
    std::vector<std::int16_t> expected;
  };
  const Case cases[] = {
      // A full-scale sine at a quarter of the rate: 0, top, 0, bottom (-32767, not -32768).
      {Sine{.frequency = 1, .amplitude = 2}, {0, 32767, 0, -32767}},
      {Samples{.buffer = odd}, {0, 16384, -8192, 32767}},  // 16383.5 rounds away from zero
  };
  for (const Case& c : cases) {
    const fs::path wav = dir.path() / "s.wav";
    // At 4 samples a second the 1 Hz sine advances a quarter turn per sample; the buffer case just
    // plays its four elements once.
    ASSERT_TRUE(write_wav(wav, c.source, 4, c.expected.size()));
    const std::string b = bytes_of(wav);
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(sample_of(b, i), c.expected[i]) << i;
  }
}

TEST(WriteWav, FailuresAreReportedWithThePathAndTheReason) {
  const base::testing::TempDir dir("kelp-wav");
  const fs::path too_long = dir.path() / "long.wav";
  // One sample past the limit, the smallest count that must be refused.
  const auto refused = write_wav(too_long, Tone{}, 48'000, max_wav_samples + 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the recording is too long for a WAV file");
  EXPECT_FALSE(fs::exists(too_long));  // refused before the file system is touched
  // An empty recording is no error; the file is just a header.
  EXPECT_TRUE(write_wav(dir.path() / "edge.wav", Silence{}, 48'000, 0));

  // The parent directory doesn't exist, and opening a file for writing doesn't create it.
  const fs::path nowhere = dir.path() / "missing" / "a.wav";
  const auto unopened = write_wav(nowhere, Tone{}, 48'000, 10);
  ASSERT_FALSE(unopened);
  EXPECT_EQ(unopened.error().message(), "couldn't write " + nowhere.string() + ": No such file or directory");
}

// A write that fails part-way (here the file-size limit, with an odd number of bytes
// allowed) leaves a file whose header tells the whole samples it holds, and nothing more.
TEST(WriteWav, AWriteThatStopsEarlyLeavesAHeaderThatMatchesItsData) {
  const base::testing::TempDir dir("kelp-wav");
  const fs::path wav = dir.path() / "cut.wav";
  // The recording needs 96,044 bytes. The first 8,192-byte buffer fits under the limit, while the
  // second has room for only 1,809 bytes, so the failure comes in the middle of a flush.
  constexpr rlim_t limit = 10'001;
  {
    // In this process: a fork of it, whose other threads may hold locks, could wait on them for ever.
    const base::testing::FileSizeLimit small(limit);
    const auto written = write_wav(wav, Tone{}, 48'000, 48'000);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "couldn't write " + wav.string() + ": File too large");
  }
  const std::string b = bytes_of(wav);
  // (10,001 - 44) / 2 is 4,978 samples, so the file must end at 10,000 bytes, one short of the
  // limit.
  const std::uint64_t kept = (limit - 44) / 2;
  ASSERT_EQ(b.size(), 44 + 2 * kept);
  EXPECT_EQ(u32_at(b, 40), 2 * kept);
  EXPECT_EQ(u32_at(b, 4), 36 + 2 * kept);
  EXPECT_EQ(soxi(wav, "-s"), std::to_string(kept));
}

}  // namespace
}  // namespace kelp::tooling::recorder
