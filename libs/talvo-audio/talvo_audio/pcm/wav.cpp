#include "talvo_audio/pcm/wav.h"

#include "talvo_audio/pcm/sample.h"

namespace talvo_audio::pcm {
namespace {

void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

std::expected<std::string, base::Error> pcm16_to_wav(std::string_view pcm, std::uint32_t sample_rate) {
  if (pcm.size() % 2 != 0 || !rate_in_range(sample_rate)) {
    return std::unexpected(base::Error("Invalid PCM audio"));
  }
  if (pcm.size() > std::uint64_t{sample_rate} * kMaxSeconds * 2) {
    return std::unexpected(base::Error("Audio exceeds 120 seconds"));
  }
  const auto n = static_cast<std::uint32_t>(pcm.size());
  std::string out;
  out.reserve(44 + pcm.size());
  out += "RIFF";
  put_u32(out, n + 36);
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, sample_rate);
  put_u32(out, sample_rate * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  out += "data";
  put_u32(out, n);
  out.append(pcm);
  return out;
}

}  // namespace talvo_audio::pcm
