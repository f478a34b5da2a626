/*
 * Checks the capture callback by feeding it small buffers and reading back the recorder's samples,
 * count, level and failure. The expected values pin down scaling, channel mixing, the capacity
 * limit and the meter's decay. An allocation counter, built on sanitizer hooks or on replaced
 * global operators, is armed around repeated callbacks to show that they allocate nothing.
 */
#include "talvo_audio/capture/capture_callback.h"
#include "talvo_audio/capture/microphone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <vector>

// Counts the allocations of the current thread while armed, to show that the
// capture callback allocates nothing. Sanitized builds count through the
// allocator's hooks; other builds replace the global allocation functions.
namespace {
// Per thread, so allocations made by other threads do not disturb the count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Exported by the AddressSanitizer runtime.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));
namespace {
void on_malloc(const volatile void*, std::size_t) {
  if (counting) ++allocations;
}
void on_free(const volatile void*) {}
// Installed during static initialization, before any test runs. The runtime returns zero when it
// cannot install the hooks, which AllocatesNothing checks.
const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
}  // namespace
#else
namespace {
// malloc(0) may return null, but operator new must return a real pointer for size zero, so one
// byte is requested instead.
void* counted(std::size_t size) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* counted_or_throw(std::size_t size) {
  if (void* p = counted(size)) return p;
  throw std::bad_alloc();
}
// Lets the same check compile and pass in builds that need no hooks.
const int hooks_installed = 1;
}  // namespace
// These replace the operators for the whole test program. Memory comes from malloc, so the
// matching deletes must use free.
void* operator new(std::size_t size) { return counted_or_throw(size); }
void* operator new[](std::size_t size) { return counted_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace talvo::audio {
namespace {

// Runs one buffer through a fresh recorder and returns a copy of what it kept. T is given
// explicitly because it cannot be deduced from a vector passed as a span.
template <class T>
std::vector<std::int16_t> capture(std::vector<T> buffer, std::uint16_t channels, std::size_t capacity = 100) {
  auto recorder = Recorder::create(capacity);
  microphone_data_callback<T>(*recorder, buffer, channels);
  return *recorder->samples.lock();
}

TEST(CaptureCallback, ConvertsEachFormatToPcm16) {
  using V = std::vector<std::int16_t>;
  // Positive values scale by 32767 and negative ones by 32768: 0.5 gives 16383.5, which rounds to
  // 16384. The inputs 2 and -3 are clamped first.
  EXPECT_EQ(capture<float>({1.0f, -1.0f, 0.5f, 0.0f, 2.0f, -3.0f}, 1), (V{32767, -32768, 16384, 0, 32767, -32768}));
  EXPECT_EQ(capture<double>({0.25, -0.25}, 1), (V{8192, -8192}));
  // Unsigned formats centre on their midpoint: 255 is 127/128, and times 32767 that rounds to
  // 32511.
  EXPECT_EQ(capture<std::uint8_t>({128, 0, 255}, 1), (V{0, -32768, 32511}));
  EXPECT_EQ(capture<std::int8_t>({-128, 64}, 1), (V{-32768, 16384}));
  // The largest input loses one step, as 32767/32768 * 32767 rounds to 32766.
  EXPECT_EQ(capture<std::int16_t>({-32768, 32767, 1, -1}, 1), (V{-32768, 32766, 1, -1}));
  EXPECT_EQ(capture<std::uint16_t>({32768, 0}, 1), (V{0, -32768}));
  // The third value has a stray top byte, 0x7f, over the low 24 bits 0x400000. It gives the same
  // 16384 as 4194304, so the top byte is ignored.
  EXPECT_EQ(capture<I24>({{-8388608}, {4194304}, {static_cast<std::int32_t>(0x7f400000)}}, 1), (V{-32768, 16384, 16384}));
  EXPECT_EQ(capture<U24>({{8388608}, {0}}, 1), (V{0, -32768}));
  EXPECT_EQ(capture<I32>({{INT32_MIN}, {1 << 30}}, 1), (V{-32768, 16384}));
  EXPECT_EQ(capture<U32>({{0x80000000u}, {0}}, 1), (V{0, -32768}));
  EXPECT_EQ(capture<std::int64_t>({INT64_MIN, 0}, 1), (V{-32768, 0}));
  EXPECT_EQ(capture<std::uint64_t>({0x8000000000000000ull, 0}, 1), (V{0, -32768}));
}

TEST(CaptureCallback, MixesAllChannelsAndDropsPartialFrames) {
  using V = std::vector<std::int16_t>;
  EXPECT_EQ(capture<float>({1.0f, -1.0f}, 2), (V{0}));
  // Seven samples in two channels make three frames, and the trailing 0.9 is dropped. The second
  // frame averages 0.125, which gives 4096.
  EXPECT_EQ(capture<float>({0.5f, 0.5f, 0.0f, 0.25f, 1.0f, 1.0f, 0.9f}, 2), (V{16384, 4096, 32767}));
  EXPECT_EQ(capture<std::int16_t>({300, 300, 300}, 3), (V{300}));
}

// The first buffer of 8 fills the 5 places and the second finds no room. Reaching capacity is not
// a failure, so check_running reports nothing.
TEST(CaptureCallback, StopsAtCapacityAndCountsWhatItKept) {
  auto recorder = Recorder::create(5);
  const std::vector<float> buffer(8, 0.5f);
  microphone_data_callback<float>(*recorder, buffer, 1);
  microphone_data_callback<float>(*recorder, buffer, 1);
  EXPECT_EQ(recorder->samples.lock()->size(), 5u);
  EXPECT_EQ(recorder->captured.load(), 5u);
  EXPECT_FALSE(recorder->check_running());
}

TEST(CaptureCallback, RecordingIsCutAt120Seconds) {
  auto recorder = Recorder::create(48000 * 120);
  const std::vector<std::int16_t> second(48000, 100);
  // The 121st second finds the recorder full: 48000 * 120 = 5760000 samples are kept.
  for (int s = 0; s < 121; ++s) microphone_data_callback<std::int16_t>(*recorder, second, 1);
  EXPECT_EQ(recorder->samples.lock()->size(), 5760000u);
  EXPECT_EQ(recorder->captured.load(), 5760000u);
  EXPECT_EQ(Microphone(nullptr, recorder, 48000).duration(), std::chrono::seconds(120));
}

TEST(CaptureCallback, LevelJumpsUpAndDecays) {
  auto recorder = Recorder::create(1000);
  microphone_data_callback<float>(*recorder, std::vector<float>{0.25f, -0.04f}, 1);
  // The meter shows the square root of the peak, here 0.25. Silence then leaves 0.72 * 0.5 = 0.36,
  // while a louder peak replaces the old level at once.
  EXPECT_FLOAT_EQ(recorder->level(), 0.5f);
  microphone_data_callback<float>(*recorder, std::vector<float>{0.0f}, 1);
  EXPECT_FLOAT_EQ(recorder->level(), 0.36f);
  microphone_data_callback<float>(*recorder, std::vector<float>{-1.0f}, 1);
  EXPECT_FLOAT_EQ(recorder->level(), 1.0f);
  // A NaN level must not stick: the next buffer starts the meter from its own value, sqrt(0.01) =
  // 0.1.
  recorder->set_level(std::nanf(""));
  microphone_data_callback<float>(*recorder, std::vector<float>{0.01f}, 1);
  EXPECT_FLOAT_EQ(recorder->level(), 0.1f);
}

TEST(CaptureCallback, ZeroChannelsAndABrokenLockAreRecordedAsFailures) {
  auto recorder = Recorder::create(10);
  microphone_data_callback<float>(*recorder, std::vector<float>{0.5f}, 0);
  EXPECT_EQ(recorder->check_running(), "The microphone reported zero audio channels");

  auto broken = Recorder::create(10);
  try {
    // The exception destroys the guard during unwinding, which marks the lock as poisoned. The
    // callback must then append nothing and report the failure.
    auto guard = broken->samples.lock();
    throw std::runtime_error("holder ended abnormally");
  } catch (const std::runtime_error&) {
  }
  microphone_data_callback<float>(*broken, std::vector<float>{0.5f}, 1);
  EXPECT_EQ(broken->check_running(), "The microphone recorder stopped unexpectedly");
  EXPECT_EQ(broken->captured.load(), 0u);
}

TEST(CaptureCallback, AllocatesNothing) {
  // Capacity for 96000 samples is made before the counter is armed, and the 50 buffers of 960
  // frames fill only half of it, so the limit plays no part.
  auto recorder = Recorder::create(48000 * 2);
  const std::vector<std::int16_t> buffer(960 * 2, 1234);
  const DataCallback callback = data_callback_for(SampleFormat::I16);
  ASSERT_NE(hooks_installed, 0) << "the allocation counter could not be installed";
  counting = true;
  allocations = 0;
  for (int i = 0; i < 50; ++i) callback(*recorder, buffer.data(), buffer.size(), 2);
  counting = false;
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(recorder->captured.load(), 48000u);
  // The counter itself works: an allocation while armed is seen.
  counting = true;
  auto probe = std::make_unique<int>(1);
  // Disarmed before the check, since the test macros may allocate themselves.
  counting = false;
  EXPECT_EQ(allocations, 1u);
}

TEST(CaptureCallback, DsdFormatsHaveNoCallback) {
  for (SampleFormat f : {SampleFormat::DsdU8, SampleFormat::DsdU16, SampleFormat::DsdU32}) {
    EXPECT_EQ(data_callback_for(f), nullptr) << sample_format_name(f);
  }
}

}  // namespace
}  // namespace talvo::audio
