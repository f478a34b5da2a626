// A window on a private X server, drawn on lavapipe: its wake-ups per second
// once a press on an element with a press look has settled (the goal is none:
// a press motion at rest asks for no frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/el/hover_style.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"

namespace {

using namespace kelp;
using Clock = std::chrono::steady_clock;

// A bar with a press look: pressed and released, then left alone.
el::El pressable_view(el::StateRef) {
  el::HoverStyle look;
  look.press_amount = 0.3f;
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El::column()
                 .key("bar")
                 .size(120, 20)
                 .background({0.2f, 0.6f, 0.3f, 1})
                 .hover_style(look)
                 .on_press([](windows::testing::TestState&, el::Tx&) {}));
}

// Frames drawn or skipped as repeats per second, once the press has settled.
void BM_IdleWakesPerSecondAfterAPress(benchmark::State& state) {
  // The test window's run draws on the tests' device, which runs with validation.
  setenv("KELP_GPU_VALIDATION", "1", 0);
  setenv("GSETTINGS_BACKEND", "memory", 0);
  windows::WindowSpec spec{.key = "main", .title = "bench", .size = {200, 120}};
  windows::testing::WindowRun run(std::move(spec), pressable_view);
  if (!run.failure().empty() ||
      !run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); })) {
    state.SkipWithError("the window did not open");
    return;
  }
  windows::WindowHost& host = *run.host();
  const platform::PhysicalPosition origin = host.window()->inner_position().value_or(platform::PhysicalPosition{});
  platform::testing::FakeInput input;
  input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 22));
  input.button(1, true);
  input.button(1, false);
  input.sync();
  run.until([&] { return host.presented_frames() > 1 && host.idle(); });
  const auto wakes = [&] { return host.presented_frames() + host.skipped_repeats(); };
  double woken = 0, seconds = 0;
  for (auto _ : state) {
    const std::uint64_t before = wakes();
    const Clock::time_point start = Clock::now();
    run.until([&] { return Clock::now() - start >= std::chrono::seconds(1); });
    woken += static_cast<double>(wakes() - before);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["wakes_per_s"] = woken / seconds;
}
BENCHMARK(BM_IdleWakesPerSecondAfterAPress)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
