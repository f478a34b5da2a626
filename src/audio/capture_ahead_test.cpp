#include "audio/capture_ahead.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace talvo::audio {
namespace {

const InputDevice kHalfMic{"alsa:talvo_half_mic", "Half-scale mic"};

// The first sample the capture delivers, waited for without a deadline of
// its own (a device that never delivers is the test runner's timeout).
std::int16_t first_sample(const Microphone& mic) {
  while (mic.recorder()->captured.load() == 0 && !mic.recorder()->check_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  auto samples = mic.recorder()->samples.lock();
  return samples->empty() ? 0 : samples->front();
}

TEST(CaptureAhead, APressTakesTheCaptureOpenedForTheMicrophoneItRecordsFrom) {
  const char* path = std::getenv("ALSA_CONFIG_PATH");
  ASSERT_TRUE(path != nullptr && std::string(path).find("audio_test_asoundrc") != std::string::npos)
      << "ALSA_CONFIG_PATH must name the test configuration (run through ctest)";
  struct Case {
    std::optional<InputDevice> aimed;     // the selection when the key went down
    std::optional<InputDevice> selected;  // the selection when the press is handled
    std::optional<std::int16_t> first;    // the taken capture's first sample; none: nothing taken
  };
  const Case cases[] = {
      // The half-scale file starts at 16384, the default stereo one at 32766.
      {kHalfMic, kHalfMic, 16384},
      {std::nullopt, std::nullopt, 32766},
      // The microphone was changed in between: the press opens the new one itself.
      {kHalfMic, std::nullopt, std::nullopt},
      {std::nullopt, kHalfMic, std::nullopt},
  };
  for (const Case& c : cases) {
    aim_capture_ahead(c.aimed);
    capture_ahead();
    auto taken = take_capture_ahead(c.selected);
    ASSERT_EQ(taken.has_value(), c.first.has_value()) << (c.aimed ? c.aimed->id : "default");
    if (taken) {
      ASSERT_TRUE(*taken) << taken->error().full();
      EXPECT_EQ(first_sample(**taken), *c.first);
    }
    // Taking it ended it: the next press without its own capture opens one itself.
    EXPECT_FALSE(take_capture_ahead(c.selected));
  }
}

}  // namespace
}  // namespace talvo::audio
