#pragma once
// How the audio code represents sound: signed 16-bit little-endian mono
// samples, converted to and from 32-bit floats with one pair of rules.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace talvo_audio::pcm {

inline constexpr std::uint32_t kMaxSampleRate = 96000;
inline constexpr std::uint64_t kMaxSeconds = 120;

inline constexpr bool rate_in_range(std::uint32_t rate) { return rate >= 1 && rate <= kMaxSampleRate; }

// s / 32768: -32768 maps to exactly -1.0.
inline float to_float(std::int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }

// round(x * 32768) with halves away from zero, clamped to the 16-bit range.
inline std::int16_t from_float(float x) {
  const float scaled = std::round(x * 32768.0f);  // std::round rounds halves away from zero
  if (!(scaled >= -32768.0f)) return scaled != scaled ? 0 : -32768;  // NaN gives silence
  if (scaled > 32767.0f) return 32767;
  return static_cast<std::int16_t>(scaled);
}

inline void append_le16(std::string& out, std::int16_t s) {
  const auto u = static_cast<std::uint16_t>(s);
  out.push_back(static_cast<char>(u & 0xff));
  out.push_back(static_cast<char>(u >> 8));
}

inline std::string samples_to_bytes(std::span<const std::int16_t> samples) {
  std::string out;
  out.reserve(samples.size() * 2);
  for (std::int16_t s : samples) append_le16(out, s);
  return out;
}

inline std::int16_t read_le16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace talvo_audio::pcm
