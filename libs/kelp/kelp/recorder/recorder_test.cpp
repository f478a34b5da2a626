// Recorders through the frames of a window runtime at virtual time: the frame
// driver sets the thread's media time and steps the recorders after the players.
#include "kelp/recorder/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <filesystem>
#include <string>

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

}  // namespace
}  // namespace kelp::recorder
