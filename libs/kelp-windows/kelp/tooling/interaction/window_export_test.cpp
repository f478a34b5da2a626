// The exporter's road from a real window: with KELP_PERF=1 and a loopback
// collector, a click in a window on a private X server reaches the collector
// as a "ui.interaction" span, and the launch-ready record stands in
// KELP_READY_DIR once the window has presented its first frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/interaction/step.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/perf_warn/launch.h"
#include "kelp/tooling/testing/loopback_collector.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/host_timing.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::tooling::interaction::exporter {
namespace {

// Builds the name with the same file_name() and pid that report() uses, so it finds the record
// only because the window runs inside the test process.
std::filesystem::path record_in(const std::filesystem::path& folder) {
  return folder / perf_warn::launch::file_name(std::filesystem::read_symlink("/proc/self/exe").filename().string(),
                                               static_cast<std::uint64_t>(::getpid()));
}

// The environment is set and the process-wide state reset before the window exists: with the
// launch state already at Done or Written, report() would return without writing. The collector is
// declared outside the window's scope, so its requests can still be read after the window is gone.
TEST(WindowExport, AClickReachesTheCollectorAndTheFirstFrameWritesTheLaunchRecord) {
  fixtures::LoopbackCollector collector;
  base::testing::TempDir ready("ready");
  base::testing::ScopedEnv perf("KELP_PERF", "1");
  base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", collector.endpoint());
  base::testing::ScopedEnv folder("KELP_READY_DIR", ready.path().string());
  reset_for_tests();
  perf_warn::launch::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();

  windows::WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo test";
  spec.size = {200, 120};
  {
    windows::testing::WindowRun run(spec);
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    // Checked while the run is still alive, because finish() takes the record away again.
    EXPECT_TRUE(std::filesystem::exists(record_in(ready.path())));
    auto* timing = dynamic_cast<windows::HostTiming*>(run.state().services.timing.get());
    // The cast gives null if the timing service is of another type, so the test stops here before
    // it is dereferenced.
    ASSERT_NE(timing, nullptr);
    timing->clock().slow_threshold_ms = 0.0;  // every interaction is reported
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    platform::testing::FakeInput input;
    // The pointer is placed relative to the window's inner origin: (60, 48) lies within the 200 by
    // 120 client size asked for above.
    input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 48));
    input.button(1, true);
    input.button(1, false);
    input.sync();
    const auto posted = [&] {
      for (const auto& request : collector.requests()) {
        if (request.body.find("\"name\":\"ui.interaction\"") != std::string::npos) return true;
      }
      return false;
    };
    // Export is asynchronous to the click, so the run is driven until the collector holds a
    // matching span.
    ASSERT_TRUE(run.until(posted));
  }
  const auto requests = collector.requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.front().head.starts_with("POST /v1/traces HTTP/1.1\r\n"));
  EXPECT_NE(requests.front().body.find("\"kelp.action\",\"value\":{\"stringValue\":\"on_press\"}"), std::string::npos);
  // Removes the record while its folder still exists; the resets after it let a later test in this
  // process start from NotYet.
  perf_warn::launch::finish();
  reset_for_tests();
  perf_warn::launch::reset_for_tests();
  runtime::interaction::reset_telemetry_answer();
}

}  // namespace
}  // namespace kelp::tooling::interaction::exporter
