/*
 * Turns a mono float signal into raw device frames. The fill routine takes one value from the
 * cursor per frame, converts it once to the chosen format and copies those bytes to each channel,
 * so successive calls with the same cursor continue the signal.
 */
#include "talvo_audio/playback/sample_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace talvo::sounds {

std::string_view format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::i16: return "i16";
    case SampleFormat::i32: return "i32";
    case SampleFormat::u16: return "u16";
    case SampleFormat::f32: return "f32";
    case SampleFormat::f64: return "f64";
  }
  return "unknown";
}

std::size_t sample_bytes(SampleFormat format) {
  switch (format) {
    case SampleFormat::i16: case SampleFormat::u16: return 2;
    case SampleFormat::i32: case SampleFormat::f32: return 4;
    case SampleFormat::f64: return 8;
  }
  return 0;
}

std::int16_t to_i16(float x) {
  const float scaled = std::clamp(x * 32768.0f, -32768.0f, 32767.0f);
  // NaN comes through the clamp because its comparisons are false, and casting it to an integer
  // would be undefined.
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int16_t>(scaled);  // truncates toward zero
}

std::int32_t to_i32(float x) {
  const float scaled = x * 2147483648.0f;
  if (std::isnan(scaled)) return 0;
  // The largest int32 has no exact float, so the bound is 2^31 itself; x = 1.0 lands on it and
  // gives 2147483647 instead of an undefined cast.
  if (scaled >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (scaled <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(scaled);
}

// Flipping the top bit shifts the range: -32768 becomes 0, 0 becomes 32768 and 32767 becomes
// 65535.
std::uint16_t to_u16(float x) { return static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_i16(x)) ^ 0x8000u); }

void cue_output_callback(SampleFormat format, std::uint32_t channels, SignalCursor& signal, std::span<std::byte> out) {
  const std::size_t sample = sample_bytes(format);
  const std::size_t frame = sample * channels;
  // Zero channels or an unknown format gives an empty frame, on which the loop below would never
  // advance.
  if (frame == 0) return;
  // A tail shorter than one frame is left unwritten and takes nothing from the signal.
  for (std::size_t at = 0; at + frame <= out.size(); at += frame) {
    const float x = signal.next();
    std::byte bytes[8];
    switch (format) {
      case SampleFormat::f32: std::memcpy(bytes, &x, 4); break;
      case SampleFormat::f64: { const double d = x; std::memcpy(bytes, &d, 8); break; }
      case SampleFormat::i32: { const std::int32_t v = to_i32(x); std::memcpy(bytes, &v, 4); break; }
      case SampleFormat::i16: { const std::int16_t v = to_i16(x); std::memcpy(bytes, &v, 2); break; }
      case SampleFormat::u16: { const std::uint16_t v = to_u16(x); std::memcpy(bytes, &v, 2); break; }
    }
    for (std::uint32_t c = 0; c < channels; ++c) std::memcpy(out.data() + at + c * sample, bytes, sample);
  }
}

}  // namespace talvo::sounds
