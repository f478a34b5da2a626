#pragma once
// Output sample formats and the conversion of the mono float signal into the
// device's interleaved frames.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace talvo::sounds {

enum class SampleFormat { i16, i32, u16, f32, f64 };

std::string_view format_name(SampleFormat format);
std::size_t sample_bytes(SampleFormat format);

// One conversion of a float sample per format.
std::int16_t to_i16(float x);
std::int32_t to_i32(float x);
std::uint16_t to_u16(float x);

// The mono signal handed out frame by frame; 0 once it is exhausted.
class SignalCursor {
 public:
  explicit SignalCursor(std::span<const float> signal) : signal_(signal) {}
  float next() { return at_ < signal_.size() ? signal_[at_++] : 0.0f; }
  bool exhausted() const { return at_ >= signal_.size(); }

 private:
  std::span<const float> signal_;
  std::size_t at_ = 0;
};

// Fills `out` (interleaved frames of `channels` samples in `format`, native byte
// order) with the next samples of the signal, each written to every channel.
void cue_output_callback(SampleFormat format, std::uint32_t channels, SignalCursor& signal, std::span<std::byte> out);

}  // namespace talvo::sounds
