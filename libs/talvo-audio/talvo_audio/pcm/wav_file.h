#pragma once
// WAV files read from disk with bounded memory and time: the header is checked
// before anything else, and nothing past the largest file the program accepts
// (120 s at 96 kHz, 16-bit mono, plus its header) is ever read. So /dev/zero,
// an endless pipe or a huge sparse file is refused at once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "base/error.h"
#include "base/unique_fd.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav_reader.h"

namespace talvo_audio::pcm {

// Room for the chunks before the samples (format, lists, padding).
inline constexpr std::uint64_t kMaxWavHeaderBytes = 65536;
inline constexpr std::uint64_t kMaxWavFileBytes = std::uint64_t{kMaxSampleRate} * kMaxSeconds * 2 + kMaxWavHeaderBytes;

// The whole file, for callers that need its bytes. Errors: the operating
// system's text, the WAV reader's phrase for a file that does not start as
// RIFF/WAVE, or the too-large sentence.
std::expected<std::string, base::Error> read_wav_file(const std::filesystem::path& path);

// The samples of a 16-bit WAV file, a piece at a time.
class WavFileSamples {
 public:
  // Reads and checks the header (within kMaxWavHeaderBytes); errors are the
  // operating system's text, the too-large sentence, or "invalid WAV container"
  // caused by the WAV reader's phrase.
  static std::expected<WavFileSamples, base::Error> open(const std::filesystem::path& path);

  // The header; its `data` view is empty, the samples come from read().
  const WavFile& format() const { return format_; }
  // Fills `out` from the start with the next samples; 0 after the data chunk's
  // declared end. Fails when the file ends before that end, or when samples are
  // not stored in two bytes.
  std::expected<std::size_t, base::Error> read(std::span<std::int16_t> out);

 private:
  WavFileSamples(base::UniqueFd fd, WavFile format, std::string head);

  base::UniqueFd fd_;
  WavFile format_;
  std::string head_;  // sample bytes read along with the header
  std::size_t head_at_ = 0;
  std::uint64_t left_;  // declared sample bytes not yet handed out
  std::string bytes_;
};

}  // namespace talvo_audio::pcm
