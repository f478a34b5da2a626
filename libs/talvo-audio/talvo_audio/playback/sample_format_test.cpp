/*
 * Pins the sample conversions to exact integers and checks the frame filler through a typed
 * buffer, so that results are compared as numbers instead of bytes. The inputs reach past full
 * scale and include NaN, and buffers longer than the signal show the silence that follows it.
 */
#include "talvo_audio/playback/sample_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace talvo::sounds {
namespace {

TEST(OutputSampleFormat, Conversions) {
  struct Case {
    float x;
    std::int16_t i16;
    std::uint16_t u16;
    std::int32_t i32;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The 1.5 / 32768 rows tell truncation from rounding: the scaled 1.5 becomes 1 and -1.5 becomes
  // -1, while int32 keeps 1.5 * 65536 = 98304.
  for (const Case c : {
           Case{0.0f, 0, 32768, 0},
           Case{0.5f, 16384, 49152, 1073741824},
           Case{-0.5f, -16384, 16384, -1073741824},
           Case{1.0f, 32767, 65535, std::numeric_limits<std::int32_t>::max()},
           Case{-1.0f, -32768, 0, std::numeric_limits<std::int32_t>::min()},
           Case{2.5f, 32767, 65535, std::numeric_limits<std::int32_t>::max()},
           Case{1.5f / 32768, 1, 32769, 98304},
           Case{-1.5f / 32768, -1, 32767, -98304},
           Case{nan, 0, 32768, 0},
       }) {
    EXPECT_EQ(to_i16(c.x), c.i16) << c.x;
    EXPECT_EQ(to_u16(c.x), c.u16) << c.x;
    EXPECT_EQ(to_i32(c.x), c.i32) << c.x;
  }
}

template <class T>
std::vector<T> frames(SampleFormat format, std::uint32_t channels, const std::vector<float>& signal, std::size_t count) {
  SignalCursor cursor(signal);
  // Prefilled with 99 so that a sample the callback skips can't pass for silence.
  std::vector<T> out(count * channels, T{99});
  cue_output_callback(format, channels, cursor, std::as_writable_bytes(std::span(out)));
  return out;
}

TEST(OutputSampleFormat, CallbackWritesEverySampleToEveryChannelThenSilence) {
  const std::vector<float> signal = {0.5f, -0.25f};
  EXPECT_EQ(frames<std::int16_t>(SampleFormat::i16, 2, signal, 3),
            (std::vector<std::int16_t>{16384, 16384, -8192, -8192, 0, 0}));
  // Silence in u16 is the midpoint 32768, and -0.25 gives -8192 + 32768 = 24576.
  EXPECT_EQ(frames<std::uint16_t>(SampleFormat::u16, 1, signal, 4),
            (std::vector<std::uint16_t>{49152, 24576, 32768, 32768}));
  EXPECT_EQ(frames<float>(SampleFormat::f32, 3, signal, 2), (std::vector<float>{0.5f, 0.5f, 0.5f, -0.25f, -0.25f, -0.25f}));
  EXPECT_EQ(frames<double>(SampleFormat::f64, 1, signal, 3), (std::vector<double>{0.5, -0.25, 0.0}));
  // There is room for one frame only, so the second signal value stays unread.
  EXPECT_EQ(frames<std::int32_t>(SampleFormat::i32, 2, signal, 1), (std::vector<std::int32_t>{1073741824, 1073741824}));
}

TEST(OutputSampleFormat, NamesAndSizes) {
  struct Case {
    SampleFormat format;
    std::string_view name;
    std::size_t bytes;
  };
  for (const Case c : {Case{SampleFormat::i16, "i16", 2}, Case{SampleFormat::i32, "i32", 4},
                       Case{SampleFormat::u16, "u16", 2}, Case{SampleFormat::f32, "f32", 4},
                       Case{SampleFormat::f64, "f64", 8}}) {
    EXPECT_EQ(format_name(c.format), c.name);
    EXPECT_EQ(sample_bytes(c.format), c.bytes);
  }
}

}  // namespace
}  // namespace talvo::sounds
