// A real window's telemetry: the switch and the run-queue rule, and a click
// in a window on a private X server timed from input to present, reported
// with the window's nodes, and rolled up when the window goes.
#include "kelp/windows/telemetry_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"

namespace kelp::windows {
namespace {

TEST(WindowTelemetry, TheSwitchFollowsKelpPerfThenTheCollector) {
  using S = std::optional<std::string_view>;
  struct Case {
    S perf, endpoint;
    bool on;
  };
  // Only a loopback collector over plain HTTP counts as an endpoint.
  for (const Case& c : {Case{"1", std::nullopt, true}, Case{"0", "http://localhost:4318", false},
                        Case{"yes", "http://localhost:4318", true}, Case{std::nullopt, "", false},
                        Case{std::nullopt, std::nullopt, false}, Case{"", "http://127.0.0.1:4318", true},
                        Case{"yes", "http://collector:4318", false}, Case{" 1 ", "https://localhost:4318", true}}) {
    EXPECT_EQ(telemetry_wanted(c.perf, c.endpoint), c.on)
        << c.perf.value_or("(unset)") << " / " << c.endpoint.value_or("(unset)");
  }
}

TEST(WindowTelemetry, OverloadedWhenTheLoadReachesTheProcessorCount) {
  struct Case {
    std::optional<double> load;
    unsigned processors;
    bool overloaded;
  };
  for (const Case& c : {Case{3.99, 4, false}, Case{4.0, 4, true}, Case{1.0, 0, true}, Case{0.5, 0, false},
                        Case{std::nullopt, 1, false}}) {
    EXPECT_EQ(overloaded(c.load, c.processors), c.overloaded) << c.load.value_or(-1) << " on " << c.processors;
  }
}

struct Sent {
  std::vector<InteractionReport> reports;
  std::vector<RollupBatch> rollups;
};

// Telemetry on for the process while a test runs.
struct TelemetryOn {
  TelemetryOn() {
    setenv("KELP_PERF", "1", 1);
    runtime::interaction::reset_telemetry_answer();
  }
  ~TelemetryOn() {
    unsetenv("KELP_PERF");
    runtime::interaction::reset_telemetry_answer();
  }
};

TEST(WindowTelemetry, AClickInARealWindowIsTimedToItsPresentReportedAndRolledUp) {
  const TelemetryOn on;
  auto sent = std::make_shared<Sent>();
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo test";
  spec.size = {200, 120};
  spec.telemetry = {.report = [sent](InteractionReport r) { sent->reports.push_back(std::move(r)); },
                    .rollup = [sent](RollupBatch b) { sent->rollups.push_back(std::move(b)); }};
  {
    testing::WindowRun run(spec);
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    window_state::WindowState& rt = run.state();
    auto* timing = dynamic_cast<HostTiming*>(rt.services.timing.get());
    ASSERT_NE(timing, nullptr);
    // Every interaction counts as slow, so this one is reported.
    timing->clock().slow_threshold_ms = 0.0;

    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    platform::testing::FakeInput input;
    // The small view's bar lies at (12, 38) to (132, 58).
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 48));
    input.button(1, true);
    input.button(1, false);
    input.sync();
    const auto press_report = [&] {
      return std::ranges::find_if(sent->reports,
                                  [](const InteractionReport& r) { return r.closed.span.label.action == "on_press"; });
    };
    ASSERT_TRUE(run.until([&] { return press_report() != sent->reports.end(); }));

    const InteractionReport& report = *press_report();
    EXPECT_TRUE(report.closed.span.label.control.view().ends_with("bar")) << report.closed.span.label.control.view();
    EXPECT_TRUE(report.closed.report);
    EXPECT_LE(report.closed.span.input_start, report.closed.frame_end);
    EXPECT_LE(report.closed.frame_end, report.closed.presented_at);
    EXPECT_EQ(report.summary.nodes, rt.nodes.size());
    EXPECT_GT(report.summary.nodes, 0u);
    // The rollup waits for its minute while the window lives.
    EXPECT_TRUE(sent->rollups.empty());
  }
  // The window went: its open rollup went with it, the press counted once.
  ASSERT_EQ(sent->rollups.size(), 1u);
  const rollup::Table& entries = sent->rollups.front().entries;
  const auto press = std::ranges::find_if(entries, [](const auto& e) { return e.first.action == "on_press"; });
  ASSERT_NE(press, entries.end());
  EXPECT_EQ(press->second.count, 1u);
  EXPECT_EQ(press->second.slow + press->second.scheduler_wait, 1u);
  EXPECT_LE(sent->rollups.front().start, sent->rollups.front().end);
}

}  // namespace
}  // namespace kelp::windows
