// Recorders through the frames of a window runtime at virtual time: the frame
// driver sets the thread's media time and steps the recorders after the players.
#include "kelp/recorder/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/video/testing/media_files.h"

namespace kelp::recorder {
namespace {

namespace fs = std::filesystem;
using runtime::paint::testing::Window;
using video::testing::soxi;

el::El empty_view(el::StateRef) { return el::El::column().key("window").size(320, 200); }

using Kind = RecorderStatus::Kind;

class RecorderFrames : public ::testing::Test {
 protected:
  fs::path wav(const std::string& name) const { return dir_.path() / name; }
  // Frames of `step` seconds until the window's clock reaches `until`.
  static void frames(Window& w, double step, double until) {
    while (w.rt.clock + 1e-12 < until) w.rt.frame(step, 0.0);
  }
  base::testing::TempDir dir_{"kelp-recorder"};
};

// A microphone that goes away at 2.0 s leaves exactly 2.0 s at 48 kHz, whether a
// frame falls on that time or the frame that notices it comes later.
TEST_F(RecorderFrames, ADisconnectAtTwoSecondsHoldsExactly96000Samples) {
  for (const double step : {1.0 / 30.0, 0.7, 2.0, 5.0}) {
    Window w(empty_view);
    const auto r = Recorder::create();
    int heard = 0;
    r->set_listener([&] { ++heard; });
    const fs::path path = wav("gone.wav");
    r->start({.source = tooling::recorder::Tone{}, .sample_rate = 48'000, .path = path, .disconnect_at = 2.0});
    heard = 0;
    frames(w, step, 6.0);
    EXPECT_EQ(r->status(), (RecorderStatus{.kind = Kind::Interrupted, .text = "the microphone went away"})) << step;
    EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 2.0})) << step;
    EXPECT_EQ(r->elapsed(), 2.0);
    EXPECT_EQ(soxi(path, "-s"), "96000") << step;
    EXPECT_EQ(soxi(path, "-r"), "48000");
    EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f}));
    EXPECT_EQ(r->level()->read().first, 0.0f);
    EXPECT_EQ(heard, 1) << step;  // the listener hears the end once
    // The capture is gone: later frames write nothing again.
    fs::remove(path);
    frames(w, step, 9.0);
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST_F(RecorderFrames, TheMeterFollowsTheSignalFrameByFrame) {
  Window w(empty_view);
  const auto r = Recorder::create();
  r->start({.source = tooling::recorder::Sine{.frequency = 1000, .amplitude = 1}, .sample_rate = 48'000, .path = wav("m.wav")});
  frames(w, 1.0 / 60.0, 1.0);
  const auto [rms, peak] = r->levels();
  EXPECT_NEAR(rms, 10.0 * std::log10(0.5), 0.01);  // a full-scale sine: -3.01 dB
  EXPECT_NEAR(peak, 0.0, 0.01);
  EXPECT_NEAR(r->level()->read().first, (10.0 * std::log10(0.5) + 60.0) / 60.0, 0.001);
  // A new capture starts its meter afresh: silence reads the floor.
  r->start({.source = tooling::recorder::Silence{}, .sample_rate = 48'000, .path = wav("m.wav")});
  frames(w, 1.0 / 60.0, 1.5);
  EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f}));
  EXPECT_EQ(r->level()->read().first, 0.0f);
}

// After a jump of the media time, only the last 10 seconds before the new time are
// metered: loud samples further back leave no trace in the smoothed level.
TEST_F(RecorderFrames, AJumpMetersOnlyTheLastTenSeconds) {
  auto loud_then_quiet = std::make_shared<std::vector<float>>(6'000, 0.0f);  // 60 s at 100 samples a second
  std::fill(loud_then_quiet->begin(), loud_then_quiet->begin() + 4'000, 1.0f);
  const tooling::recorder::Samples source{.buffer = loud_then_quiet};
  struct Case {
    double jump;
    bool loud_left;  // some loud samples lie within the metered 10 seconds
  };
  for (const Case c : {Case{60.0, false}, Case{45.0, true}}) {
    Window w(empty_view);
    const auto r = Recorder::create();
    r->start({.source = source, .sample_rate = 100, .path = wav("jump.wav")});
    w.rt.frame(c.jump, 0.0);
    if (c.loud_left) {
      EXPECT_GT(r->levels().first, -160.0f) << c.jump;
    } else {
      EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f})) << c.jump;
    }
  }
}

// A sample rate below 100 meters one sample per block.
TEST_F(RecorderFrames, ALowSampleRateMetersOneSampleABlock) {
  Window w(empty_view);
  const auto r = Recorder::create();
  r->start({.source = tooling::recorder::Sine{.frequency = 1, .amplitude = 1}, .sample_rate = 4, .path = wav("low.wav")});
  frames(w, 0.25, 0.25);  // sample 0 only: silence
  EXPECT_EQ(r->levels().second, -160.0f);
  frames(w, 0.25, 0.5);  // sample 1: the top of the sine
  EXPECT_NEAR(r->levels().second, 0.0f, 1e-4);
}

TEST_F(RecorderFrames, StoppingEarlyWritesWhatWasRecordedWithAMatchingHeader) {
  Window w(empty_view);
  const auto r = Recorder::create();
  const fs::path path = wav("early.wav");
  r->start({.source = tooling::recorder::Tone{}, .sample_rate = 48'000, .path = path, .disconnect_at = 5.0});
  frames(w, 0.25, 1.25);
  r->stop();
  EXPECT_EQ(r->status().kind, Kind::Stopped);
  EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 1.25}));
  EXPECT_EQ(soxi(path, "-s"), "60000");
  EXPECT_EQ(fs::file_size(path), 44u + 2u * 60'000u);
  frames(w, 0.25, 6.0);
  EXPECT_EQ(r->status().kind, Kind::Stopped);  // no disconnect after the end
}

TEST_F(RecorderFrames, AFileThatCannotBeWrittenFailsTheRecorderWithItsReason) {
  Window w(empty_view);
  const auto r = Recorder::create();
  const fs::path path = wav("missing/x.wav");
  r->start({.source = tooling::recorder::Tone{}, .sample_rate = 48'000, .path = path, .disconnect_at = 0.5});
  frames(w, 0.25, 1.0);
  EXPECT_EQ(r->status(),
            (RecorderStatus{.kind = Kind::Failed, .text = "couldn't write " + path.string() + ": No such file or directory"}));
  EXPECT_FALSE(r->saved());
}

// A paused recorder keeps its time; releasing it writes what it holds, and a
// recorder whose microphone went away writes nothing more when released.
TEST_F(RecorderFrames, ReleaseWritesAPausedCaptureAndNothingAfterADisconnect) {
  Window w(empty_view);
  const fs::path paused = wav("paused.wav"), gone = wav("gone.wav");
  {
    const auto r = Recorder::create();
    r->start({.source = tooling::recorder::Tone{}, .sample_rate = 16'000, .path = paused});
    frames(w, 0.5, 1.5);
    r->pause();
    frames(w, 0.5, 4.0);
    EXPECT_EQ(r->elapsed(), 1.5);
    EXPECT_FALSE(fs::exists(paused));
  }
  EXPECT_EQ(soxi(paused, "-s"), "24000");
  {
    const auto r = Recorder::create();
    r->start({.source = tooling::recorder::Tone{}, .sample_rate = 16'000, .path = gone, .disconnect_at = 0.5});
    frames(w, 0.5, 5.0);
    ASSERT_EQ(r->status().kind, Kind::Interrupted);
    fs::remove(gone);
  }
  EXPECT_FALSE(fs::exists(gone));
}

// A new runtime on the thread restarts the media time at 0; a recording goes on
// from the time it had reached.
TEST_F(RecorderFrames, ANewRuntimeRestartsTheMediaTimeAndTheRecordingKeepsItsTime) {
  const auto r = Recorder::create();
  const fs::path path = wav("rebased.wav");
  {
    Window first(empty_view);
    r->start({.source = tooling::recorder::Tone{}, .sample_rate = 8'000, .path = path, .disconnect_at = 2.0});
    frames(first, 0.5, 1.5);
    EXPECT_EQ(r->elapsed(), 1.5);
  }
  Window second(empty_view);
  EXPECT_EQ(r->elapsed(), 1.5);
  frames(second, 0.25, 0.25);
  EXPECT_EQ(r->elapsed(), 1.75);
  frames(second, 0.25, 1.0);
  EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 2.0}));
  EXPECT_EQ(soxi(path, "-s"), "16000");
}


// ----- recorders of a microphone -----

// The test ALSA configuration's microphone reads 16-bit mono samples from the
// file named when it is opened, as fast as they are asked for.
class MicrophoneFrames : public RecorderFrames {
 protected:
  // A microphone hearing `seconds` of a 1 kHz square wave at half scale, at 48 kHz.
  Microphone square_wave_microphone(double seconds, const std::string& pcm = "kelp_test_mic") {
    const fs::path raw = dir_.path() / "mic.raw";
    std::ofstream out(raw, std::ios::binary);
    for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * 48'000); ++i) {
      const std::int16_t v = i % 48 < 24 ? 16384 : -16384;
      out.put(static_cast<char>(v & 0xff)).put(static_cast<char>((v >> 8) & 0xff));
    }
    return {.device = pcm + ":FILE=" + raw.string()};
  }
  // Waits for the device without a deadline of its own (a device that never
  // delivers is the test runner's timeout); a recorder that stopped ends the wait.
  static void wait_for_samples(Recorder& r, std::uint64_t count) {
    while (r.captured() < count && r.status().kind == Kind::Recording) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  static std::vector<std::int16_t> wav_samples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> out;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
      out.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8));
    }
    return out;
  }
};

// The microphone goes away at 2.0 s: the file holds exactly the 96,000 samples
// the device delivered first, as they came, and the meter read them meanwhile.
TEST_F(MicrophoneFrames, ADisconnectAtTwoSecondsHoldsTheFirst96000CapturedSamples) {
  Window w(empty_view);
  const auto r = Recorder::create();
  const fs::path path = wav("mic.wav");
  r->start({.source = square_wave_microphone(2.5), .sample_rate = 48'000, .path = path, .disconnect_at = 2.0});
  ASSERT_EQ(r->status().kind, Kind::Recording) << r->status().text;
  wait_for_samples(*r, 96'000);
  frames(w, 1.0 / 30.0, 1.0);
  const auto [rms, peak] = r->levels();
  EXPECT_NEAR(rms, 20.0 * std::log10(0.5), 0.01);  // a square wave at half scale: -6.02 dB
  EXPECT_NEAR(peak, 20.0 * std::log10(0.5), 0.01);
  frames(w, 1.0 / 30.0, 3.0);
  EXPECT_EQ(r->status(), (RecorderStatus{.kind = Kind::Interrupted, .text = "the microphone went away"}));
  EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 2.0}));
  EXPECT_EQ(soxi(path, "-s"), "96000");
  EXPECT_EQ(soxi(path, "-r"), "48000");
  EXPECT_EQ(soxi(path, "-c"), "1");
  const std::vector<std::int16_t> got = wav_samples(path);
  ASSERT_EQ(got.size(), 96'000u);
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 48 < 24 ? 16384 : -16384) << "sample " << i;
  EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f}));
}

// A recording longer than the device delivered (its buffer holds 120 seconds)
// writes what was captured, and the header and the saved length say so.
TEST_F(MicrophoneFrames, StoppingAfterTheDeviceRanOutWritesWhatItDelivered) {
  Window w(empty_view);
  const auto r = Recorder::create();
  const fs::path path = wav("long.wav");
  r->start({.source = square_wave_microphone(0.5), .sample_rate = 8'000, .path = path});
  ASSERT_EQ(r->status().kind, Kind::Recording) << r->status().text;
  wait_for_samples(*r, 120 * 8'000);
  frames(w, 10.0, 130.0);
  r->stop();
  EXPECT_EQ(r->status().kind, Kind::Stopped);
  EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 120.0}));
  EXPECT_EQ(soxi(path, "-s"), "960000");
  EXPECT_EQ(fs::file_size(path), 44u + 2u * 960'000u);
}

// Pausing stops the device, so nothing it hears meanwhile is kept; releasing the
// paused recorder writes the samples of the recording time.
TEST_F(MicrophoneFrames, APausedMicrophoneDeliversNothingAndReleaseWritesItsCapture) {
  Window w(empty_view);
  const fs::path path = wav("paused.wav");
  {
    const auto r = Recorder::create();
    r->start({.source = square_wave_microphone(1.0), .sample_rate = 16'000, .path = path});
    wait_for_samples(*r, 16'000);
    frames(w, 0.25, 0.5);
    r->pause();
    const std::uint64_t held = r->captured();
    ASSERT_LT(held, 120u * 16'000u);  // the device had room for more
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(r->captured(), held);
    frames(w, 0.25, 2.0);
    EXPECT_EQ(r->elapsed(), 0.5);
  }
  EXPECT_EQ(soxi(path, "-s"), "8000");
}

// A microphone that is gone when the recording resumes (its input file removed, so
// the device no longer opens) ends the recording as a disconnect does: the file
// holds what was recorded before the pause.
TEST_F(MicrophoneFrames, AMicrophoneGoneWhenResumingEndsTheRecordingWithWhatItHeld) {
  Window w(empty_view);
  const auto r = Recorder::create();
  const fs::path path = wav("resumed.wav");
  r->start({.source = square_wave_microphone(1.0), .sample_rate = 16'000, .path = path});
  wait_for_samples(*r, 16'000);
  frames(w, 0.25, 0.75);
  EXPECT_GT(r->level()->read().first, 0.0f);
  r->pause();
  fs::remove(dir_.path() / "mic.raw");
  r->resume();
  EXPECT_EQ(r->status(), (RecorderStatus{.kind = Kind::Interrupted, .text = "the microphone went away"}));
  EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = 0.75}));
  EXPECT_EQ(soxi(path, "-s"), "12000");
  EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f}));
  EXPECT_EQ(r->level()->read().first, 0.0f);
  frames(w, 0.25, 2.0);
  EXPECT_EQ(r->status().kind, Kind::Interrupted);
}

// A microphone unplugged while it records (its capture fails for good after its
// first buffer) ends the recording at the next frame: the file holds exactly what
// it delivered, the recording time stops there and the meter falls silent.
TEST_F(MicrophoneFrames, AMicrophoneUnpluggedWhileRecordingEndsTheRecordingWithWhatItDelivered) {
  Window w(empty_view);
  const fs::path path = wav("unplugged.wav");
  {
    const auto r = Recorder::create();
    int heard = 0;
    r->set_listener([&] { ++heard; });
    r->start({.source = square_wave_microphone(2.0, "kelp_test_mic_unplugged"), .sample_rate = 48'000, .path = path});
    ASSERT_EQ(r->status().kind, Kind::Recording) << r->status().text;
    heard = 0;
    // Frames of half a second: each reaches past the device's first buffer, so
    // whichever frame notices the loss, the recording time holds all it delivered.
    while (r->status().kind == Kind::Recording) {
      w.rt.frame(0.5, 0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(r->status(), (RecorderStatus{.kind = Kind::Interrupted, .text = "the microphone went away"}));
    EXPECT_EQ(heard, 1);
    const std::vector<std::int16_t> got = wav_samples(path);
    ASSERT_GT(got.size(), 0u);
    ASSERT_LT(got.size(), 96'000u);  // the device went away before the end of what it hears
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i % 48 < 24 ? 16384 : -16384) << "sample " << i;
    const double delivered = static_cast<double>(got.size()) / 48'000.0;
    EXPECT_EQ(soxi(path, "-s"), std::to_string(got.size()));
    EXPECT_EQ(r->saved(), (Saved{.path = path, .duration = delivered}));
    EXPECT_EQ(r->elapsed(), delivered);
    EXPECT_EQ(r->levels(), (std::pair<float, float>{-160.0f, -160.0f}));
    EXPECT_EQ(r->level()->read().first, 0.0f);
    fs::remove(path);
    frames(w, 0.5, w.rt.clock + 2.0);
    EXPECT_EQ(r->status().kind, Kind::Interrupted);
    EXPECT_EQ(heard, 1);
  }
  EXPECT_FALSE(fs::exists(path));  // neither later frames nor the release write it again
}

TEST_F(MicrophoneFrames, AMicrophoneThatCannotBeOpenedFailsTheRecorderWithTheReason) {
  struct Case {
    std::string device;
    std::uint32_t rate;
    std::string reason;
  };
  const Case cases[] = {
      {"kelp_no_such_microphone", 48'000, "Could not read the microphone configuration: opening the capture device failed: "
                                          "No such file or directory"},
      {square_wave_microphone(0.1).device, 192'000, "Set the microphone sample rate to 96 kHz or lower in system sound settings."},
  };
  for (const Case& c : cases) {
    Window w(empty_view);
    const auto r = Recorder::create();
    r->start({.source = Microphone{.device = c.device}, .sample_rate = c.rate, .path = wav("none.wav")});
    EXPECT_EQ(r->status(), (RecorderStatus{.kind = Kind::Failed, .text = c.reason})) << c.device;
    frames(w, 0.5, 1.0);
    EXPECT_EQ(r->status().kind, Kind::Failed);
    EXPECT_FALSE(fs::exists(wav("none.wav")));
  }
}

}  // namespace
}  // namespace kelp::recorder
