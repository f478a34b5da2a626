// The overlay host on a private X server with the GPU renderer: the time from
// showing a hidden, prewarmed overlay to its first presented frame (the pill
// must appear within one frame of the shortcut), and the loop's wakes per
// second while the overlay is hidden and nothing asks for it (the goal is none).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "kelp/commit/flat_list.h"
#include "kelp/windows/overlay/testing/overlay_run.h"

namespace {

using namespace kelp::windows::overlay;
using Clock = std::chrono::steady_clock;

OverlaySpec pill() {
  OverlaySpec spec;
  spec.name = "Talvo";
  spec.declared = {.width = 440, .height = 112, .anchored = {HEdge::Centre, VEdge::Bottom, 28, 0}};
  spec.input = InputMode::Regions;
  spec.prewarm = true;
  return spec;
}

testing::OverlayRun& run() {
  static testing::OverlayRun r(pill());
  if (!r.failure().empty()) std::fprintf(stderr, "overlay_bench: %s\n", r.failure().c_str());
  return r;
}

void BM_ShowHiddenPrewarmedToFirstPresent(benchmark::State& state) {
  testing::OverlayRun& r = run();
  OverlayHost& host = r.host();
  r.until([&] { return host.overlay_status()->state() == OverlayState::Ready; });
  for (auto _ : state) {
    state.PauseTiming();
    r.handle().hide();
    r.until([&] { return !host.shown(); });
    const std::uint64_t before = host.presented_frames();
    state.ResumeTiming();
    r.handle().show();
    r.until([&] { return host.presented_frames() > before; });
  }
}
BENCHMARK(BM_ShowHiddenPrewarmedToFirstPresent)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HiddenIdleWakesPerSecond(benchmark::State& state) {
  testing::OverlayRun& r = run();
  OverlayHost& host = r.host();
  r.handle().hide();
  r.until([&] { return !host.shown(); });
  double wakes = 0, seconds = 0;
  for (auto _ : state) {
    const std::uint64_t before = host.counters().wakes;
    const Clock::time_point start = Clock::now();
    r.until([&] { return Clock::now() - start >= std::chrono::seconds(1); });
    wakes += static_cast<double>(host.counters().wakes - before);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["wakes_per_s"] = wakes / seconds;
}
BENCHMARK(BM_HiddenIdleWakesPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
