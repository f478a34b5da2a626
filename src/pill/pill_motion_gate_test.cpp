// The pill's motion through a dictation, recorded by a headless run with the motion gate
// on: listening, writing, the pasted notice and its fade. The checks find nothing in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/headless.h"
#include "pill/pill.h"

namespace talvo::pill {
namespace {

struct PillRun {
  PillModel model;
};

// The model of each phase of one dictation, by the run's clock.
PillModel phase_at(double t) {
  PillModel m{.expanded = true};
  if (t < 1.0) {
    m.recording = true;
    m.cancellable = true;
  } else if (t < 2.0) {
    m.busy = true;
  } else {
    m.notice = PillNotice{.text = "Pasted", .faded = t >= 3.0, .success = true};
  }
  return m;
}

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

kelp::app::AppSpec pill_spec() {
  return {.title = "Pill",
          .view = [](kelp::el::StateRef s) { return pill_view(s.as<PillRun>().model); },
          .initial_state = [] { return kelp::runtime::app_state(PillRun{.model = phase_at(0)}); },
          .geometry = {.width = 440, .height = 112},
          .on_runtime = [](kelp::runtime::Runtime& rt) {
            rt.tick = [](kelp::el::StateRef s, kelp::runtime::Tx&, double clock) {
              PillModel next = phase_at(clock);
              if (next == s.as<PillRun>().model) return false;
              s.as<PillRun>().model = std::move(next);
              return true;
            };
          }};
}

TEST(PillMotion, ADictationsPhasesShowNoMotionDefect) {
  const base::testing::TempDir dir("pill-motion-gate");
  const std::string report = (dir.path() / "gate.txt").string();
  kelp::tooling::ToolingArgs options;
  options.frames = 300;
  options.snap = (dir.path() / "pill.png").string();
  options.scale = 1;
  ::setenv("KELP_MOTION_GATE", report.c_str(), 1);
  ::setenv("MOTION_GATE_DUMP", "|", 1);
  ::testing::internal::CaptureStderr();
  kelp::tooling::headless::run(pill_spec(), options, false);
  ::testing::internal::GetCapturedStderr();
  ::unsetenv("KELP_MOTION_GATE");
  ::unsetenv("MOTION_GATE_DUMP");
  ASSERT_TRUE(std::filesystem::exists(report));
  EXPECT_EQ(read(report), "");
  // The recording saw the listening wave and the writing indicator.
  const std::string dump = read(report + ".dump");
  EXPECT_NE(dump.find("/wave\n"), std::string::npos);
  EXPECT_NE(dump.find("/writing\n"), std::string::npos);
}

}  // namespace
}  // namespace talvo::pill
