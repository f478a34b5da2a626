/*
 * Writes 16-bit mono samples behind a WAV header through a fixed buffer, so a long recording is
 * never held in memory by the writer. Both public overloads hand a function from index to sample
 * to one template, which writes the header first because the count is known. The first error stops
 * the loop, and the header is then rewritten to match the bytes that reached the file.
 */
#include "kelp/tooling/recorder/write_wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "base/wav_header.h"

namespace kelp::tooling::recorder {

namespace {

constexpr std::size_t header_bytes = base::kWavHeaderBytes;
constexpr std::size_t buffer_bytes = 8192;

// The data size is two bytes a sample and is cut to 32 bits, so n must not exceed max_wav_samples;
// write_pcm16 checks that before it calls this.
std::array<std::uint8_t, header_bytes> wav_header(std::uint32_t sample_rate, std::uint64_t n) {
  return base::pcm16_mono_wav_header(sample_rate, static_cast<std::uint32_t>(2 * n));
}

std::int16_t pcm16(float s) {
  // NaN passes through clamp, and converting it to an integer is undefined.
  if (std::isnan(s)) return 0;
  // One scale serves both signs, so -1 becomes -32767; -0.25 gives -8191.75 and rounds to -8192.
  const double v = std::round(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
  return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// The errno comes in as an argument, so a later call such as close can't replace it.
base::Error write_error(const std::filesystem::path& path, int error) {
  return base::Error("couldn't write " + path.string() + ": " + std::strerror(error));
}

// A file written through a buffer, counting the bytes that reached it.
class BufferedFile {
 public:
  explicit BufferedFile(int fd) : fd_(fd) {}
  // 0, or the errno of the write that failed.
  int put(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      const std::size_t room = std::min(count, buffer_bytes - used_);
      std::memcpy(buffer_.data() + used_, bytes, room);
      used_ += room;
      bytes += room;
      count -= room;
      // Flushing as soon as the buffer is full leaves room for at least one byte on the next
      // round. After an error the buffer keeps its bytes, so a caller must stop putting, as
      // write_pcm16 does.
      if (used_ == buffer_bytes) {
        if (const int e = flush()) return e;
      }
    }
    return 0;
  }
  int flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t w = ::write(fd_, buffer_.data() + done, used_ - done);
      if (w < 0 && errno == EINTR) continue;
      // A write that returns 0 sets no errno; it is reported as a full disk, since 0 would read as
      // success.
      if (w <= 0) return w < 0 ? errno : ENOSPC;
      done += static_cast<std::size_t>(w);
      // Counted after each write, so a flush that fails midway still tells how much arrived.
      written_ += static_cast<std::uint64_t>(w);
    }
    used_ = 0;
    return 0;
  }
  std::uint64_t written() const { return written_; }

 private:
  int fd_;
  std::array<std::uint8_t, buffer_bytes> buffer_{};
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
};

// After a failed write: the header is made to describe the whole samples that
// reached the file, and a trailing half sample is cut, so that what is left
// reads as a shorter recording rather than one whose header claims more.
void describe_what_was_written(int fd, std::uint32_t sample_rate, std::uint64_t written) {
  if (written < header_bytes) return;
  // With 10,001 bytes written, 9,957 follow the header: 4,978 whole samples, and the file is cut
  // to 10,000 bytes.
  const std::uint64_t samples = (written - header_bytes) / 2;
  const auto header = wav_header(sample_rate, samples);
  // This overwrites bytes the file already has and doesn't make it longer, so it can work where
  // extending the file failed.
  if (::pwrite(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size())) return;
  (void)::ftruncate(fd, static_cast<off_t>(header_bytes + 2 * samples));
}

// Writes samples 0 .. n-1, each taken from `sample_of` as it is written.
template <class SampleOf>
std::expected<void, base::Error> write_pcm16(const std::filesystem::path& path, std::uint32_t sample_rate,
                                             std::uint64_t n, const SampleOf& sample_of) {
  // Checked before the open, whose O_TRUNC would empty an existing file.
  if (n > max_wav_samples) return std::unexpected(base::Error("the recording is too long for a WAV file"));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(write_error(path, errno));
  BufferedFile file(fd);
  const auto header = wav_header(sample_rate, n);
  int failure = file.put(header.data(), header.size());
  for (std::uint64_t i = 0; i < n && failure == 0; ++i) {
    const auto v = static_cast<std::uint16_t>(sample_of(i));
    // Low byte first whatever the host's byte order: -2 is FFFE and is stored as FE FF.
    const std::array<std::uint8_t, 2> le{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    failure = file.put(le.data(), le.size());
  }
  // The last, partly filled buffer goes out here; without it a short recording would leave an
  // empty file.
  if (failure == 0) failure = file.flush();
  if (failure != 0) describe_what_was_written(fd, sample_rate, file.written());
  const int closed = ::close(fd);
  // close may be the first to report a write error, but it doesn't replace an earlier one.
  if (failure == 0 && closed != 0) failure = errno;
  if (failure != 0) return std::unexpected(write_error(path, failure));
  return {};
}

}  // namespace

std::expected<void, base::Error> write_wav(const std::filesystem::path& path, const SignalSource& source,
                                           std::uint32_t sample_rate, std::uint64_t n) {
  return write_pcm16(path, sample_rate, n, [&](std::uint64_t i) { return pcm16(sample_at(source, sample_rate, i)); });
}

std::expected<void, base::Error> write_wav(const std::filesystem::path& path, std::span<const std::int16_t> samples,
                                           std::uint32_t sample_rate) {
  return write_pcm16(path, sample_rate, samples.size(), [&](std::uint64_t i) { return samples[i]; });
}

}  // namespace kelp::tooling::recorder
