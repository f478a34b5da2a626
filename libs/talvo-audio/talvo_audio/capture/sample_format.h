#pragma once
// The sample formats an input device can deliver, and how each captured one
// maps to a float in [-1, 1]. All arithmetic is in 32-bit floats.

#include <cstdint>
#include <optional>
#include <string_view>

namespace talvo::audio {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32 };

std::string_view sample_format_name(SampleFormat format);
bool is_captured(SampleFormat format);

inline float sample_to_float(std::int8_t x) { return static_cast<float>(x) / 128.0f; }
inline float sample_to_float(std::uint8_t x) { return (static_cast<float>(x) - 128.0f) / 128.0f; }
inline float sample_to_float(std::int16_t x) { return static_cast<float>(x) / 32768.0f; }
inline float sample_to_float(std::uint16_t x) { return (static_cast<float>(x) - 32768.0f) / 32768.0f; }
inline float sample_to_float(std::int64_t x) { return static_cast<float>(x) / 9223372036854775808.0f; }
inline float sample_to_float(std::uint64_t x) {
  return (static_cast<float>(x) - 9223372036854775808.0f) / 9223372036854775808.0f;
}
inline float sample_to_float(float x) { return x; }
inline float sample_to_float(double x) { return static_cast<float>(x); }

// 24-bit samples travel in 32-bit words; the upper byte is not trusted.
struct I24 {
  std::int32_t word;
};
struct U24 {
  std::uint32_t word;
};
inline float sample_to_float(I24 x) {
  const auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(x.word) << 8) >> 8;
  return static_cast<float>(v) / 8388608.0f;
}
inline float sample_to_float(U24 x) { return (static_cast<float>(x.word & 0xFFFFFFu) - 8388608.0f) / 8388608.0f; }
// 32-bit words: a wrapper keeps i32 apart from the 24-bit words above.
struct I32 {
  std::int32_t word;
};
struct U32 {
  std::uint32_t word;
};
inline float sample_to_float(I32 x) { return static_cast<float>(x.word) / 2147483648.0f; }
inline float sample_to_float(U32 x) { return (static_cast<float>(x.word) - 2147483648.0f) / 2147483648.0f; }

}  // namespace talvo::audio
