// kelp's playground in Talvo's window on the software Vulkan device: opening
// it at launch with every story listed (the runtime made, the playground
// installed and its first frame committed, painted, drawn and read back), and
// choosing another story (the next frame drawn and read back). The goal for
// the switch is a frame within 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "kelp/app/app.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/offscreen.h"
#include "kelp/playground/live_session.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/tooling/playground_env.h"
#include "main/app/app_windows.h"
#include "main_window/views.h"

namespace {

constexpr auto kFormat = kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb;

const kelp::gpu::GpuContext& gpu() {
  static const kelp::gpu::GpuContext context = *kelp::gpu::init(kelp::gpu::shared(), nullptr, 0, 0, false);
  return context;
}

// A runtime of Talvo's window with its playground open at `story`, drawing into a renderer of its own.
struct Window {
  // The application's window over a hub without a controller.
  const kelp::app::AppSpec spec = talvo::main::app_windows_spec(
      std::make_shared<talvo::main::controller::WindowHub>(kelp::windows::AppHandle()), kelp::windows::AppHandle(),
      nullptr);
  std::unique_ptr<kelp::runtime::Runtime> rt;
  kelp::render::Renderer renderer{gpu(), kFormat};
  kelp::render::FrameResources resources;
  std::optional<kelp::gpu::OffscreenTarget> target;

  explicit Window(const std::string& story) {
    rt = kelp::app::App::create_runtime(spec, spec.initial_state(), false, talvo::main_window::kMainWidth,
                                        talvo::main_window::kMainHeight, 1);
    spec.on_runtime(*rt);
    kelp::tooling::playground_env(*rt, spec, std::optional<std::string>(story), std::nullopt, false);
    resources.atlas = &rt->text_cx->atlas;
    road().attach(renderer, resources);
  }
  ~Window() { road().detach(); }
  kelp::runtime::paint::PaintRoad& road() { return dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt->services.paint); }
  // Where a frame's wall time goes, summed over the frames drawn: the
  // runtime's frame (requests, commit, paint), encoding and submitting the
  // GPU work, and waiting for it and reading the pixels back.
  struct Split {
    double frame_ms = 0, render_ms = 0, readback_ms = 0;
    std::size_t frames = 0;
  } split;
  // One frame committed, painted, drawn and read back.
  std::size_t frame(double dt) {
    const auto start = Clock::now();
    rt->frame(dt, dt);
    const auto framed = Clock::now();
    const kelp::runtime::paint::TargetSize size = road().prepared_size();
    if (!target || target->width != size.width || target->height != size.height) {
      target = renderer.offscreen_target(size.width, size.height, kFormat);
    }
    kelp::gpu::vk::CommandEncoder encoder(gpu().device, "frame");
    renderer.render(encoder, target->view, kelp::gpu::vk::LoadClear{{0, 0, 0, 1}});
    target->encode_copy(encoder);
    renderer.submit(*gpu().queue, std::move(encoder));
    const auto submitted = Clock::now();
    const std::size_t bytes = target->read_pixels(gpu()).size();
    split.frame_ms += ms(start, framed);
    split.render_ms += ms(framed, submitted);
    split.readback_ms += ms(submitted, Clock::now());
    ++split.frames;
    return bytes;
  }
  // The split of the frames drawn since the last call, per frame.
  void report(benchmark::State& state) {
    const auto n = static_cast<double>(std::max<std::size_t>(split.frames, 1));
    state.counters["frame_ms"] = split.frame_ms / n;
    state.counters["render_ms"] = split.render_ms / n;
    state.counters["readback_ms"] = split.readback_ms / n;
    state.counters["instances"] = static_cast<double>(road().tables().list.instances.size());
    // Instances the last frame left out under later opaque fills.
    state.counters["skipped"] = renderer.skipped_instances();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  }
};

void BM_PlaygroundOpenWithEveryStory(benchmark::State& state) {
  std::size_t stories = 0;
  for (auto _ : state) {
    Window w("Primary");
    benchmark::DoNotOptimize(w.frame(0));
    stories = dynamic_cast<kelp::playground::LiveSession&>(*w.rt->playground_live).order.size();
  }
  state.counters["stories"] = static_cast<double>(stories);
}
BENCHMARK(BM_PlaygroundOpenWithEveryStory)->Unit(benchmark::kMillisecond)->UseRealTime();

// Between two kit controls, and over every story of the list in turn.
void BM_PlaygroundSwitchStory(benchmark::State& state) {
  const bool every = state.range(0) != 0;
  Window w("Primary");
  w.frame(0);
  w.frame(2);
  const auto& session = dynamic_cast<const kelp::playground::LiveSession&>(*w.rt->playground_live);
  w.split = {};
  std::size_t next = 0;
  for (auto _ : state) {
    next = every ? (next + 1) % session.order.size() : 1 - next;
    // As a press on a story row asks for it: through the frame's transaction.
    w.rt->pending_tx.playground.push_back({.kind = kelp::runtime::PlaygroundRequestKind::Select, .value = session.order[next]});
    benchmark::DoNotOptimize(w.frame(1.0 / 60));
  }
  w.report(state);
}
BENCHMARK(BM_PlaygroundSwitchStory)->ArgName("every")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame with nothing changed, for comparison: the road's own cost per drawn frame.
void BM_PlaygroundIdleFrame(benchmark::State& state) {
  Window w("Primary");
  w.frame(0);
  w.frame(2);
  w.split = {};
  for (auto _ : state) {
    w.rt->needs_commit = true;
    benchmark::DoNotOptimize(w.frame(1.0 / 60));
  }
  w.report(state);
}
BENCHMARK(BM_PlaygroundIdleFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
