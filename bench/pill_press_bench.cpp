// Talvo's pill as the application declares it, on a private X server with the
// GPU renderer: from the moment the shortcut's press reached the controller
// (it publishes the recording phase to the windows) to the pill's first
// presented frame that shows it recording. The goal is one frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "main/app/app_windows.h"
#include "pill/pill.h"

namespace {

using talvo::main_window::ControllerFacts;

ControllerFacts facts(talvo::main_window::Phase phase) {
  ControllerFacts f;
  f.auth = talvo::main_window::Auth::SignedIn;
  f.client_ready = true;
  f.phase = phase;
  return f;
}

void BM_PressToPillFirstPresent(benchmark::State& state) {
  auto hub = std::make_shared<talvo::main::controller::WindowHub>(kelp::windows::AppHandle());
  hub->publish(facts(talvo::main_window::Phase::Idle), std::nullopt);
  kelp::windows::overlay::testing::OverlayRun run(talvo::main::pill_overlay_spec(hub));
  if (!run.failure().empty()) {
    state.SkipWithError(run.failure().c_str());
    return;
  }
  kelp::windows::overlay::OverlayHost& host = run.host();
  run.handle().show();
  run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); });
  const auto recording = [&] { return host.runtime().handler_states().get<talvo::pill::Pill>().model.recording; };
  for (auto _ : state) {
    state.PauseTiming();
    hub->publish(facts(talvo::main_window::Phase::Idle), std::nullopt);
    run.until([&] { return !recording() && host.idle(); });
    const std::uint64_t before = host.presented_frames();
    state.ResumeTiming();
    hub->publish(facts(talvo::main_window::Phase::Recording), std::nullopt);
    run.until([&] { return host.presented_frames() > before && recording(); });
  }
}
BENCHMARK(BM_PressToPillFirstPresent)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

}  // namespace
