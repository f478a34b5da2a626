/*
 * Reads WAV files either whole or as a stream of samples, with a bound on every read. Both ways
 * open the file through `open_bounded`, fetch the first twelve bytes and have them checked before
 * reading on. `WavFileSamples::open` then parses a prefix of the file, and read() serves the
 * sample bytes left over from that prefix before it goes back to the descriptor.
 */
#include "talvo_audio/pcm/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace talvo_audio::pcm {
namespace {

constexpr const char* kInvalidContainer = "invalid WAV container";

std::unexpected<base::Error> os_error(int code) {
  return std::unexpected(base::Error(std::system_category().message(code)));
}

std::unexpected<base::Error> too_large() {
  return std::unexpected(base::Error("WAV file is larger than 120 seconds of 96 kHz 16-bit mono audio"));
}

// Opens for reading; a regular file's size is known without reading it.
std::expected<base::UniqueFd, base::Error> open_bounded(const std::filesystem::path& path) {
  base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.open()) return os_error(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return os_error(errno);
  // Only a regular file's size is tested. Pipes and devices pass here and are held back by the
  // byte counts given to `read_up_to`.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > kMaxWavFileBytes) return too_large();
  return fd;
}

// Appends up to `count` bytes, fewer only at the end of the file.
std::expected<void, base::Error> read_up_to(int fd, std::uint64_t count, std::string& out) {
  char buffer[65536];
  while (count > 0) {
    // Asks for no more than `count`, so the descriptor stands exactly behind the bytes in `out`
    // and the next call continues there.
    const ssize_t n = ::read(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof buffer)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    // The end of the file is no error here; callers compare the size they got with the size they
    // need.
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    count -= static_cast<std::uint64_t>(n);
  }
  return {};
}

}  // namespace

std::expected<std::string, base::Error> read_wav_file(const std::filesystem::path& path) {
  auto fd = open_bounded(path);
  if (!fd) return std::unexpected(fd.error());
  std::string bytes;
  if (auto read = read_up_to(fd->get(), kRiffHeaderBytes, bytes); !read) return std::unexpected(read.error());
  if (auto riff = check_riff_header(bytes); !riff) return std::unexpected(riff.error());
  // One byte more than allowed tells a file that is too large.
  if (auto read = read_up_to(fd->get(), kMaxWavFileBytes + 1 - bytes.size(), bytes); !read) {
    return std::unexpected(read.error());
  }
  if (bytes.size() > kMaxWavFileBytes) return too_large();
  return bytes;
}

// Counts down from the declared length, not from the bytes in `head`, which may be just the first
// part of the samples.
WavFileSamples::WavFileSamples(base::UniqueFd fd, WavFile format, std::string head)
    : fd_(std::move(fd)), format_(format), head_(std::move(head)), left_(format.declared_data_bytes) {}

std::expected<WavFileSamples, base::Error> WavFileSamples::open(const std::filesystem::path& path) {
  auto fd = open_bounded(path);
  if (!fd) return std::unexpected(fd.error());
  std::string prefix;
  if (auto read = read_up_to(fd->get(), kRiffHeaderBytes, prefix); !read) return std::unexpected(read.error());
  if (auto riff = check_riff_header(prefix); !riff) return std::unexpected(riff.error().context(kInvalidContainer));
  if (auto read = read_up_to(fd->get(), kMaxWavHeaderBytes - prefix.size(), prefix); !read) {
    return std::unexpected(read.error());
  }
  // A prefix is enough because read_wav accepts a data chunk whose bytes are only partly present.
  // The chunks before it must lie wholly within the prefix.
  auto wav = read_wav(prefix);
  if (!wav) return std::unexpected(wav.error().context(kInvalidContainer));
  // `data` points into `prefix`, which dies on return, so the bytes are copied out and the view is
  // emptied before the format is stored.
  std::string head(wav->data);
  wav->data = {};
  return WavFileSamples(std::move(*fd), *wav, std::move(head));
}

std::expected<std::size_t, base::Error> WavFileSamples::read(std::span<std::int16_t> out) {
  if (format_.bytes_per_sample != 2) {
    return std::unexpected(base::Error("samples are stored in " + std::to_string(format_.bytes_per_sample) +
                                       " bytes, not 2"));
  }
  // `left_` starts as a multiple of the two-byte sample, so `wanted` is even. With 100 bytes left
  // and room for 160 samples it is 100, and 50 samples are returned.
  const std::uint64_t wanted = std::min<std::uint64_t>(out.size() * 2, left_);
  bytes_.clear();
  // If 320 bytes are wanted and 100 remain in `head_`, those 100 go first and the other 220 come
  // from the file.
  const std::size_t from_head = std::min<std::size_t>(static_cast<std::size_t>(wanted), head_.size() - head_at_);
  bytes_.append(head_, head_at_, from_head);
  head_at_ += from_head;
  if (auto read = read_up_to(fd_.get(), wanted - from_head, bytes_); !read) return std::unexpected(read.error());
  // Tested before `out` is written, so a file cut short delivers nothing of its last piece.
  if (bytes_.size() < wanted) return std::unexpected(base::Error("sample data ends early"));
  left_ -= wanted;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data());
  for (std::size_t i = 0; i < wanted / 2; ++i) out[i] = read_le16(p + 2 * i);
  return static_cast<std::size_t>(wanted / 2);
}

}  // namespace talvo_audio::pcm
