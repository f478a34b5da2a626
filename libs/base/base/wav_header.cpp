/*
 * Fills the header field by field at fixed offsets; numbers are stored low byte first, whatever
 * the machine's own byte order.
 */
#include "base/wav_header.h"

#include <cstring>

namespace base {

namespace {

void put_u32(std::uint8_t* at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void put_u16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> pcm16_mono_wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out the eight bytes of the tag and of this field: 44 - 8 = 36.
  put_u32(h.data() + 4, 36 + data_bytes);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  put_u32(h.data() + 16, 16);
  put_u16(h.data() + 20, 1);  // PCM
  put_u16(h.data() + 22, 1);  // mono
  put_u32(h.data() + 24, sample_rate);
  // Bytes per second, at two bytes a sample: a rate of 16000 gives 32000.
  put_u32(h.data() + 28, sample_rate * 2u);
  put_u16(h.data() + 32, 2);  // bytes per frame
  put_u16(h.data() + 34, 16);
  std::memcpy(h.data() + 36, "data", 4);
  put_u32(h.data() + 40, data_bytes);
  return h;
}

}  // namespace base
