// The window host on a private X server with the GPU renderer: the time from a
// window's creation to its first presented frame, the loop's wake-ups per
// second while a shown window has nothing to do (the goal is none), the
// frame time of a resize drag, and the time of one redrawn frame of a
// 1280x800 window from the redraw request to its present.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/commit/flat_list.h"
#include "kelp/el/el.h"
#include "kelp/platform/event_loop.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/run.h"

namespace {

using namespace kelp;
using Clock = std::chrono::steady_clock;

struct NoState {};

el::El view(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(16)
      .background({1, 1, 1, 1})
      .child(el::El::text("Talvo").key("title").color({0.1f, 0.1f, 0.2f, 1}))
      .child(el::El::column().key("bar").size(160, 24).background({0.2f, 0.6f, 0.3f, 1}));
}

windows::WindowSpec spec(windows::Points size = {480, 360}) {
  windows::WindowSpec s;
  s.key = "main";
  s.title = "bench";
  s.size = size;
  s.make_runtime = [](windows::Points size, float scale, bool dark) {
    auto rt = std::make_unique<runtime::Runtime>(
        runtime::WindowDescription{}, view, runtime::app_state(NoState{}), dark,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), size.width,
        size.height, scale, runtime::paint::window_services());
    rt->start_instant = Clock::now();
    return rt;
  };
  return s;
}

// One windowed run on the display DISPLAY names.
struct Run {
  explicit Run(windows::Points size = {480, 360}) : size(size) {}
  windows::Points size;
  std::unique_ptr<platform::EventLoop> loop = std::move(*platform::create_event_loop());
  windows::LoopAppHandle app{*loop};
  windows::PlainRegistryServices services;
  windows::Windows registry{[this](windows::StartContext& c) {
                              c.windows.push_back(std::make_unique<windows::WindowDeclaration>(spec(size)));
                            },
                            std::make_unique<windows::PlainAppData>(), app, services};
  windows::Runner runner{registry, *loop, app.take_receiver()};

  windows::WindowHost* host() const { return dynamic_cast<windows::WindowHost*>(registry.host(0)); }
  void pump_until(bool (*done)(const Run&)) {
    while (!done(*this)) loop->pump(runner, std::chrono::milliseconds(100));
  }
  ~Run() {
    loop->exit();
    while (loop->pump(runner, std::chrono::milliseconds(0)) == platform::PumpStatus::Continue) {
    }
  }
};

talvo::fixtures::Xvfb& server() {
  static talvo::fixtures::Xvfb xvfb;
  static const std::string failure = xvfb.start();
  if (!failure.empty()) std::fprintf(stderr, "window_host_bench: %s\n", failure.c_str());
  return xvfb;
}

void BM_CreationToFirstPresent(benchmark::State& state) {
  server();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Run run;
    run.pump_until([](const Run& r) { return r.host() && r.host()->first_frame_presented(); });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_CreationToFirstPresent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A shown, idle window: each loop turn that ends before the pump's own limit
// was a wake-up of the run.
void BM_IdleVisibleWindowWakes(benchmark::State& state) {
  server();
  Run run;
  run.pump_until([](const Run& r) { return r.host() && r.host()->launched() && r.host()->idle(); });
  std::uint64_t wakes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now(), end = start + std::chrono::seconds(2);
    for (Clock::time_point now = start; now < end; now = Clock::now()) {
      const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(end - now) + std::chrono::milliseconds(1);
      run.loop->pump(run.runner, limit);
      if (Clock::now() + std::chrono::milliseconds(1) < now + limit) ++wakes;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  state.counters["wakes_per_second"] = static_cast<double>(wakes) / seconds;
  state.counters["presented"] = static_cast<double>(run.host()->presented_frames());
}
BENCHMARK(BM_IdleVisibleWindowWakes)->Unit(benchmark::kMillisecond)->Iterations(3);

// A resize drag: each step asks the platform for a new inner size and waits
// for the frame drawn at that size; the time is per step.
void BM_ResizeDragFrame(benchmark::State& state) {
  server();
  Run run;
  run.pump_until([](const Run& r) { return r.host() && r.host()->launched() && r.host()->idle(); });
  windows::WindowHost& host = *run.host();
  std::uint32_t step = 0;
  for (auto _ : state) {
    const std::uint32_t width = 400 + (step++ % 40) * 4;
    const std::uint64_t presented = host.presented_frames();
    host.window()->request_inner_size(platform::PhysicalSize{width, 300});
    while (!(host.presented_frames() > presented && host.swapchain()->config().width == width)) {
      run.loop->pump(run.runner, std::chrono::milliseconds(100));
    }
  }
}
BENCHMARK(BM_ResizeDragFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

// One frame of a 1280x800 window, asked for by the platform: the frame is
// drawn whole and presented. The copies counter says how many frames reached
// the screen through a copy of a render target.
void BM_RedrawnFrame1280x800(benchmark::State& state) {
  server();
  Run run({1280, 800});
  run.pump_until([](const Run& r) { return r.host() && r.host()->launched() && r.host()->idle(); });
  windows::WindowHost& host = *run.host();
  for (auto _ : state) {
    const std::uint64_t presented = host.presented_frames();
    host.window()->request_redraw();
    while (host.presented_frames() == presented) run.loop->pump(run.runner, std::chrono::milliseconds(100));
  }
  state.counters["copies"] = static_cast<double>(host.swapchain()->copies());
}
BENCHMARK(BM_RedrawnFrame1280x800)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
