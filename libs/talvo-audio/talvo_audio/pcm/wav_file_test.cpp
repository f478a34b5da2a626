/*
 * Runs the file readers on real files and a FIFO. Sparse files test the size limit at its exact
 * edge, and a writer thread that never stops by itself shows that a source without a size is
 * bounded as well. The streaming reader is checked for returning the declared samples and no
 * trailing bytes, and for reporting a file that ends early.
 */
#include "talvo_audio/pcm/wav_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "talvo_audio/pcm/wav.h"
#include "talvo_audio/testing/ogg_pages.h"

namespace talvo_audio::pcm {
namespace {

namespace fs = std::filesystem;
namespace fx = fixtures;

const std::string kTooLarge = "WAV file is larger than 120 seconds of 96 kHz 16-bit mono audio";

// A file of `size` bytes that starts with `head`; the rest is a hole.
fs::path sparse_file(const std::string& name, const std::string& head, std::uint64_t size) {
  const fs::path path = fx::temp_file(name, head);
  fs::resize_file(path, size);
  return path;
}

TEST(ReadWavFile, TakesTheLargestAcceptedFileAndNotOneByteMore) {
  // The header declares no samples, which does not matter: read_wav_file checks the first twelve
  // bytes and the total size, not the chunks.
  const std::string head = *pcm16_to_wav("", 96000);
  const auto largest = read_wav_file(sparse_file("largest.wav", head, kMaxWavFileBytes));
  ASSERT_TRUE(largest) << largest.error().full();
  EXPECT_EQ(largest->size(), kMaxWavFileBytes);
  const auto larger = read_wav_file(sparse_file("larger.wav", head, kMaxWavFileBytes + 1));
  ASSERT_FALSE(larger);
  EXPECT_EQ(larger.error().message(), kTooLarge);
}

// A pipe has no size to look at: the reader stops one byte past the limit,
// and before anything past the first twelve bytes when they are not RIFF/WAVE.
TEST(ReadWavFile, AnEndlessPipeIsReadNoFurtherThanTheLimit) {
  struct Case {
    std::string head;
    std::string error;
  };
  // The first head passes the RIFF check, so reading goes on up to the limit; the second is
  // refused after twelve bytes.
  const Case cases[] = {{*pcm16_to_wav("", 16000), kTooLarge}, {std::string(12, '\0'), "no RIFF tag found"}};
  const auto old_handler = std::signal(SIGPIPE, SIG_IGN);  // the writer learns of the closed end by EPIPE
  for (const Case& c : cases) {
    const fs::path fifo = fs::temp_directory_path() / ("talvo-wav-fifo-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::uint64_t written = 0;
    // Opening a FIFO blocks until the other end is opened too, so the writer needs its own thread.
    std::thread writer([&] {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      std::string chunk = c.head;
      // Each chunk repeats the head, but only the first twelve bytes of the stream are examined.
      chunk.resize(65536, '\x01');
      for (ssize_t n; (n = ::write(fd, chunk.data(), chunk.size())) > 0;) written += static_cast<std::uint64_t>(n);
      ::close(fd);
    });
    const auto read = read_wav_file(fifo);
    // The reader has closed its end by now, which makes write() fail and ends the thread.
    // `written` is a plain integer, so it may be read only after this join.
    writer.join();
    fs::remove(fifo);
    ASSERT_FALSE(read) << c.error;
    EXPECT_EQ(read.error().message(), c.error);
    // The writer can be ahead of the reader by what the pipe still buffers, hence the slack of two
    // chunks.
    EXPECT_LE(written, kMaxWavFileBytes + 1 + 2 * 65536) << c.error;
  }
  std::signal(SIGPIPE, old_handler);
}

TEST(WavFileSamples, HandsOutTheDeclaredSamplesInPieces) {
  std::vector<std::int16_t> samples(1000);
  // The values run from -9000 to 27963 without repeating, so a lost or swapped piece would show.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 9000);
  std::string wav = fx::wav_of(samples, 8000);
  wav += "trailing bytes after the data chunk";
  auto input = WavFileSamples::open(fx::temp_file("pieces.wav", wav));
  ASSERT_TRUE(input) << input.error().full();
  EXPECT_EQ(input->format().sample_rate, 8000u);
  EXPECT_EQ(input->format().declared_samples(), 1000u);
  std::vector<std::int16_t> got;
  // 160 does not divide 1000: six full pieces are followed by one of 40, then by 0. The file is
  // small enough that all samples come from the bytes read along with the header.
  std::vector<std::int16_t> piece(160);
  while (true) {
    const auto n = input->read(piece);
    ASSERT_TRUE(n) << n.error().full();
    if (*n == 0) break;
    got.insert(got.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(*n));
  }
  EXPECT_EQ(got, samples);
}

TEST(WavFileSamples, RefusesWhatIsNotWavAndNoticesAnEarlyEnd) {
  const auto text = WavFileSamples::open(fx::temp_file("text.wav", "just some text, not audio"));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message(), "invalid WAV container");
  EXPECT_EQ(text.error().causes(), std::vector<std::string>{"no RIFF tag found"});

  // 200000 sample bytes exceed the 65536-byte prefix, so reading passes from the kept bytes to the
  // file. With 10 bytes gone, 24 pieces of 8000 bytes succeed and the 25th fails.
  std::string cut = fx::wav_of(std::vector<std::int16_t>(100000, 5), 8000);
  cut.resize(cut.size() - 10);
  auto input = WavFileSamples::open(fx::temp_file("cut.wav", cut));
  ASSERT_TRUE(input) << input.error().full();
  std::vector<std::int16_t> piece(4000);
  std::expected<std::size_t, base::Error> n = 0;
  while ((n = input->read(piece)) && *n > 0) {
  }
  // The loop also ends on a count of 0, so this tells the error from a normal end.
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().message(), "sample data ends early");
}

}  // namespace
}  // namespace talvo_audio::pcm
