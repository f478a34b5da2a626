// The renderer on lavapipe with a steady list of 10,000 instances: bytes uploaded and
// draw calls per frame (nothing is uploaded while the list does not change), the CPU
// time of preparation and of encoding, and whole frames per second into a 1280 x 800
// offscreen target, drawn with the uber shader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/render/renderer.h"

namespace {

using namespace kelp;

const gpu::GpuContext& context() {
  static const gpu::GpuContext ctx = [] {
    auto made = gpu::init(gpu::shared(), nullptr, 0, 0, false);
    if (!made) {
      std::fprintf(stderr, "gpu_render_bench: %s\n", made.error().c_str());
      std::exit(1);
    }
    return *made;
  }();
  return ctx;
}

// Rows of small boxes and glyph-sized quads over the whole target, 10,000 in all; boxes
// of `w` x `h` pixels (1 x 1 leaves little but each instance's own cost).
std::vector<draw::Instance> steady_list(float w = 10, float h = 6) {
  std::vector<draw::Instance> out;
  for (int i = 0; i < 10000; ++i) {
    const float x = static_cast<float>((i % 100) * 12 + 20);
    const float y = static_cast<float>((i / 100) * 8);
    out.push_back(draw::Instance{.rect = {x, y, w, h},
                                   .fill = {0.1f, 0.2f, 0.3f + 0.0001f * static_cast<float>(i % 100), 1},
                                   .params = {0, 0, 0, 1},
                                   .clip = draw::CLIP_UNBOUNDED});
  }
  return out;
}

struct Fixture {
  render::Renderer renderer{context(), gpu::vk::TextureFormat::Rgba8Unorm};
  render::FrameResources resources;
  std::vector<draw::Instance> list;
  explicit Fixture(std::vector<draw::Instance> l = steady_list()) : list(std::move(l)) {}
  gpu::OffscreenTarget target = renderer.offscreen_target(1280, 800, gpu::vk::TextureFormat::Rgba8Unorm);
};

void BM_PrepareSteadyList(benchmark::State& state) {
  Fixture f;
  f.renderer.prepare(f.resources, f.list, 1280, 800);
  const auto start = f.renderer.uploaded_instance_bytes();
  for (auto _ : state) f.renderer.prepare(f.resources, f.list, 1280, 800);
  state.counters["bytes_uploaded/frame"] = benchmark::Counter(
      static_cast<double>(f.renderer.uploaded_instance_bytes() - start), benchmark::Counter::kAvgIterations);
  context().device->poll(true);
}
BENCHMARK(BM_PrepareSteadyList)->Unit(benchmark::kMicrosecond);

void BM_PrepareOneColourChange(benchmark::State& state) {
  Fixture f;
  f.renderer.prepare(f.resources, f.list, 1280, 800);
  const auto start = f.renderer.uploaded_instance_bytes();
  int i = 0;
  for (auto _ : state) {
    f.list[5000].fill.x = static_cast<float>(++i % 2);
    f.renderer.prepare(f.resources, f.list, 1280, 800);
  }
  state.counters["bytes_uploaded/frame"] = benchmark::Counter(
      static_cast<double>(f.renderer.uploaded_instance_bytes() - start), benchmark::Counter::kAvgIterations);
  // The staged copies are never encoded here: let the belt submit them.
  f.renderer.belt()->flush();
  context().device->poll(true);
}
BENCHMARK(BM_PrepareOneColourChange)->Unit(benchmark::kMicrosecond);

void BM_EncodeSteadyList(benchmark::State& state) {
  Fixture f;
  f.renderer.prepare(f.resources, f.list, 1280, 800);
  for (auto _ : state) {
    gpu::vk::CommandEncoder encoder(context().device, "frame");
    f.renderer.render(encoder, f.target.view, gpu::vk::LoadClear{});
    benchmark::DoNotOptimize(encoder);
  }
  state.counters["draw_calls/frame"] = f.renderer.draw_calls();
  context().device->poll(true);
}
BENCHMARK(BM_EncodeSteadyList)->Unit(benchmark::kMicrosecond);

// Whole frames: prepare, encode, submit and wait for the GPU (lavapipe renders on the CPU,
// on threads of its own: the CPU column is the whole process's, which a loaded machine
// changes less than the wall time).
void offscreen_frames(benchmark::State& state, std::vector<draw::Instance> list) {
  Fixture f(std::move(list));
  for (auto _ : state) {
    f.renderer.prepare(f.resources, f.list, 1280, 800);
    gpu::vk::CommandEncoder encoder(context().device, "frame");
    f.renderer.render(encoder, f.target.view, gpu::vk::LoadClear{});
    f.renderer.submit(*context().queue, std::move(encoder));
    context().device->poll(true);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OffscreenFrame1280x800(benchmark::State& state) { offscreen_frames(state, steady_list()); }
BENCHMARK(BM_OffscreenFrame1280x800)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The same 10,000 instances as 1 x 1 boxes: what every instance costs besides its pixels.
void BM_OffscreenFrameTinyBoxes(benchmark::State& state) { offscreen_frames(state, steady_list(1, 1)); }
BENCHMARK(BM_OffscreenFrameTinyBoxes)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
