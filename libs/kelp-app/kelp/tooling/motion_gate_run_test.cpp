// A headless run with KELP_MOTION_GATE set: every frame of the window is recorded, and at
// the end of the run the motion checks' findings are written to the report file.
#include "kelp/tooling/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/motion_gate/gate/report.h"
#include "kelp/runtime/runtime.h"

namespace kelp::tooling::headless {
namespace {

struct Board {
  bool shown = false;
};

// A button, a card and a toast; a press on the button shows the toast and moves the card
// down 40 points, both at once, with no transition.
el::El board_view(el::StateRef state) {
  const bool shown = state.as<Board>().shown;
  el::El root = el::El::group()
                    .key("board")
                    .size(400, 300)
                    .child(el::El()
                               .key("show")
                               .size(80, 30)
                               .background({0.2f, 0.4f, 0.9f, 1})
                               .interaction_flag(true)
                               .on_press([](Board& b, el::Tx&) { b.shown = true; }))
                    .child(el::El()
                               .key("card")
                               .size(120, 40)
                               .margin_top(shown ? 50 : 10)
                               .background({0.9f, 0.3f, 0.3f, 1})
                               .instant());
  if (shown) root = std::move(root).child(el::El().key("toast").size(120, 40).background({1, 1, 1, 1}).instant());
  return root;
}

app::AppSpec board_spec() {
  return {.title = "Board",
          .view = board_view,
          .initial_state = [] { return runtime::app_state(Board{}); },
          .geometry = {.width = 400, .height = 300}};
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

ToolingArgs run_of(const base::testing::TempDir& dir, std::string_view script) {
  std::ofstream(dir.path() / "script.json") << script;
  ToolingArgs options;
  options.script = (dir.path() / "script.json").string();
  options.snap = (dir.path() / "snap.png").string();
  options.scale = 1;
  return options;
}

TEST(MotionGateRun, ACardMovedAtOnceIsReportedAndAStillWindowLeavesAnEmptyReport) {
  const base::testing::TempDir dir("kelp-motion-gate");
  const struct {
    const char* name;
    const char* script;
    std::vector<motion_gate::Finding> want;
  } cases[] = {
      // The toast fades in as elements do; the card's margin changes with no transition.
      {"a press moves the card and shows the toast",
       R"([{"t":0.5,"key":"show"}])",
       {{"jump", "board/card", 35, "y 10.0 → 50.0 (+40.0 pt) in one frame"}}},
      {"nothing happens", R"([{"t":0.5,"type":"mark","name":"idle"}])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string report = (dir.path() / "gate.txt").string();
    std::ofstream(report) << "an earlier report";
    ::setenv("KELP_MOTION_GATE", report.c_str(), 1);
    ::testing::internal::CaptureStderr();
    run(board_spec(), run_of(dir, c.script), false);
    ::testing::internal::GetCapturedStderr();
    ::unsetenv("KELP_MOTION_GATE");
    EXPECT_EQ(read(report), motion_gate::gate::report_text(c.want));
  }
}

// At frame 30 the application's own tick (one call a frame) rounds the card's corners from
// 4 to 16 points and blurs it by 6, with the card's own spring; no input is near the change.
float g_card_spring = 0.3f;
int g_ticks = 0;

el::El corner_view(el::StateRef state) {
  const bool shown = state.as<Board>().shown;
  el::El card = el::El().key("card").size(120, 40).background({0.9f, 0.3f, 0.3f, 1}).radius(shown ? 16 : 4);
  card.paint_mut().blur = shown ? 6 : 0;
  return el::El::group().key("board").size(400, 300).child(std::move(card).spring(g_card_spring, 0));
}

bool round_the_corners(el::StateRef state, runtime::Tx&, double) {
  Board& b = state.as<Board>();
  if (b.shown || g_ticks++ < 30) return false;
  b.shown = true;
  return true;
}

TEST(MotionGateRun, CornersAndBlurThatSnapInARealRunAreFoundAndOnesThatSpringAreNot) {
  const base::testing::TempDir dir("kelp-motion-gate-corners");
  const struct {
    const char* name;
    float spring;
    std::vector<motion_gate::Finding> want;
  } cases[] = {
      {"a spring of a microsecond lands both in one frame", 0.000001f,
       {{"snap", "board/card", 30, "radius 4.0 → 16.0 in one frame"},
        {"snap", "board/card", 30, "blur 0.0 → 6.0 in one frame"}}},
      {"a spring of 0.3 s moves both over many frames", 0.3f, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_card_spring = c.spring;
    g_ticks = 0;
    app::AppSpec spec = board_spec();
    spec.view = corner_view;
    spec.on_runtime = [](runtime::Runtime& rt) { rt.tick = round_the_corners; };
    const std::string report = (dir.path() / "gate.txt").string();
    ::setenv("KELP_MOTION_GATE", report.c_str(), 1);
    ::testing::internal::CaptureStderr();
    run(spec, run_of(dir, R"([{"t":1.5,"type":"mark","name":"idle"}])"), false);
    ::testing::internal::GetCapturedStderr();
    ::unsetenv("KELP_MOTION_GATE");
    EXPECT_EQ(read(report), motion_gate::gate::report_text(c.want));
  }
  g_card_spring = 0.3f;
}

TEST(MotionGateRun, AReportThatCannotBeWrittenEndsTheRunWithItsPath) {
  // Earlier runs of this process leave GPU and writer threads: the child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const base::testing::TempDir dir("kelp-motion-gate-fail");
  const std::string report = (dir.path() / "missing" / "gate.txt").string();
  EXPECT_EXIT(
      {
        ::setenv("KELP_MOTION_GATE", report.c_str(), 1);
        run(board_spec(), run_of(dir, R"([{"t":0.1,"type":"mark","name":"idle"}])"), false);
      },
      // The child makes its own temporary folder: only the end of the path is the same.
      ::testing::ExitedWithCode(2), ::testing::EndsWith("/missing/gate.txt: No such file or directory\n"));
}

}  // namespace
}  // namespace kelp::tooling::headless
