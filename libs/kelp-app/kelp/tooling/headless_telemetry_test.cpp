// A headless run reports its window's interactions to a collector on the
// loopback, as a windowed run does, only when KELP_PERF=1 asks: a scripted
// press reaches the collector as a "ui.interaction" span; a collector named
// without KELP_PERF hears nothing from a tooling run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/tooling/headless.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/testing/loopback_collector.h"

namespace kelp::tooling::headless {
namespace {

struct Pressed {
  int presses = 0;
};

app::AppSpec press_spec() {
  return {.title = "Press",
          .view =
              [](el::StateRef) {
                return el::El::group().size(80, 40).child(
                    el::El().key("go").size(40, 20).background({0, 0, 1, 1}).interaction_flag(true).on_press(
                        [](Pressed& p, runtime::Tx&) { ++p.presses; }));
              },
          .initial_state = [] { return runtime::app_state(Pressed{}); },
          .geometry = {.width = 80, .height = 40}};
}

std::vector<fixtures::LoopbackCollector::Request> run_with(const std::optional<std::string>& kelp_perf) {
  fixtures::LoopbackCollector collector;
  const base::testing::ScopedEnv perf("KELP_PERF", kelp_perf);
  const base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", collector.endpoint());
  interaction::exporter::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();
  const base::testing::TempDir dir("kelp-headless-telemetry");
  std::ofstream(dir.path() / "press.json") << R"([{"t":0.1,"key":"go"}])";
  ToolingArgs options;
  options.script = (dir.path() / "press.json").string();
  options.snap = (dir.path() / "snap.png").string();
  options.scale = 1;
  ::testing::internal::CaptureStderr();
  run(press_spec(), options, false);
  ::testing::internal::GetCapturedStderr();
  std::vector<fixtures::LoopbackCollector::Request> heard = collector.requests();
  interaction::exporter::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();
  return heard;
}

// The slow threshold is read once per process, at the first interaction: the
// run is a program started afresh, whose first read sees it, whatever tests
// ran before in this one.
TEST(HeadlessTelemetryDeathTest, AScriptedPressReachesTheCollectorWhenKelpPerfAsks) {
  EXPECT_EXIT(
      {
        // Every interaction is reported, however fast.
        ::setenv("KELP_PERF_SLOW_MS", "0.001", 1);
        const auto heard = run_with("1");
        std::string bodies;
        for (const auto& r : heard) bodies += r.body;
        const bool posted = !heard.empty() && heard.front().head.starts_with("POST /v1/traces HTTP/1.1\r\n");
        const bool reported = bodies.find("\"name\":\"ui.interaction\"") != std::string::npos &&
                              bodies.find("\"kelp.action\",\"value\":{\"stringValue\":\"on_press\"}") != std::string::npos;
        if (!posted || !reported) {
          std::fprintf(stderr, "heard %zu requests: %s\n", heard.size(), bodies.c_str());
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(HeadlessTelemetry, ACollectorAloneHearsNothingFromAToolingRun) {
  EXPECT_TRUE(run_with(std::nullopt).empty());
}

}  // namespace
}  // namespace kelp::tooling::headless
