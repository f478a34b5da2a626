/*
 * Checks a PCM16 buffer against the rate and length limits, then copies it behind a new header.
 */
#include "talvo_audio/pcm/wav.h"

#include "base/wav_header.h"
#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::pcm {

std::expected<std::string, base::Error> pcm16_to_wav(std::string_view pcm, std::uint32_t sample_rate) {
  if (pcm.size() % 2 != 0 || !rate_in_range(sample_rate)) {
    return std::unexpected(base::Error("Invalid PCM audio"));
  }
  // At 16000 Hz the limit is 16000 * 120 * 2 = 3840000 bytes, itself accepted. It also keeps the
  // size within the header's 32 bits.
  if (pcm.size() > std::uint64_t{sample_rate} * kMaxSeconds * 2) {
    return std::unexpected(base::Error("Audio exceeds 120 seconds"));
  }
  const auto header = base::pcm16_mono_wav_header(sample_rate, static_cast<std::uint32_t>(pcm.size()));
  std::string out;
  out.reserve(header.size() + pcm.size());
  out.append(reinterpret_cast<const char*>(header.data()), header.size());
  out.append(pcm);
  return out;
}

}  // namespace talvo_audio::pcm
