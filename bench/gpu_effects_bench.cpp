// GPU effects on lavapipe: a 640 x 400 frame of 2,000 boxes inside one layer, drawn
// unblurred and with layer blurs of several sigmas (render passes per frame, CPU wall time
// per frame and GPU time per frame from timestamp queries); and reopening an overlay (a
// context, a renderer and its first frame) with and without a parked context.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/render/renderer.h"
#include "kelp/render/warm.h"

namespace {

using namespace kelp;
namespace vk = gpu::vk;

constexpr std::uint32_t width = 640, height = 400;

gpu::GpuContext new_context() {
  auto made = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  if (!made) {
    std::fprintf(stderr, "gpu_effects_bench: %s\n", made.error().c_str());
    std::exit(1);
  }
  return *made;
}

const gpu::GpuContext& context() {
  static const gpu::GpuContext ctx = new_context();
  return ctx;
}

std::vector<draw::Instance> layer_frame(float sigma) {
  std::vector<draw::Instance> out{draw::Instance{.rect = {40, 40, 560, 320},
                                                     .fill = {0, 0, 0, sigma > 0 ? 1.0f : 0.999f},
                                                     .params = {0, 8, sigma, 0},
                                                     .clip = draw::CLIP_UNBOUNDED}};
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>((i % 50) * 11 + 45);
    const float y = static_cast<float>((i / 50) * 8 + 45);
    out.push_back(draw::Instance{.rect = {x, y, 9, 6},
                                   .fill = {0.2f, 0.4f, 0.1f * static_cast<float>(i % 10), 1},
                                   .params = {0, 0, 0, 1},
                                   .clip = draw::CLIP_UNBOUNDED});
  }
  out.push_back(draw::Instance{.params = {0, 9, 0, 0}});
  return out;
}

// The boxes without a layer, under a backdrop-blur record of the given radius over the
// middle of the frame (none for radius 0).
std::vector<draw::Instance> backdrop_frame(float radius) {
  std::vector<draw::Instance> out = layer_frame(0);
  out.erase(out.begin());
  out.pop_back();
  if (radius > 0) {
    out.push_back(draw::Instance{.rect = {120, 100, 400, 200},
                                   .fill = {0, 0, 0, 1},
                                   .params = {radius, 13, 0, 1},
                                   .clip = draw::CLIP_UNBOUNDED});
  }
  return out;
}

// One frame of the list per iteration, waited for; counters: passes and GPU milliseconds.
void run_frames(benchmark::State& state, const std::vector<draw::Instance>& list) {
  const gpu::GpuContext& ctx = context();
  render::Renderer renderer(ctx, vk::TextureFormat::Rgba8Unorm);
  render::FrameResources resources;
  const gpu::OffscreenTarget target = renderer.offscreen_target(width, height, vk::TextureFormat::Rgba8Unorm);
  auto queries = std::make_shared<vk::QuerySet>(ctx.device, "frame timestamps", 2);
  auto resolved = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "timestamps", .size = 16,
                                 .usage = vk::buffer_usage::QUERY_RESOLVE | vk::buffer_usage::MAP_READ});
  double gpu_seconds = 0;
  std::size_t passes = 0;
  for (auto _ : state) {
    renderer.prepare(resources, list, width, height);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{}, vk::TimestampWrites{queries, 0, 1});
    encoder.resolve_query_set(queries, 0, 2, resolved, 0);
    passes = encoder.pass_labels().size();
    renderer.submit(*ctx.queue, std::move(encoder));
    bool mapped = false;
    vk::Buffer::map_async(resolved, vk::MapMode::Read, [&](vk::WorkResult r) { mapped = r == vk::WorkResult::Done; });
    ctx.device->poll(true);
    if (mapped) {
      std::uint64_t stamps[2];
      std::memcpy(stamps, resolved->mapped_range().data(), sizeof stamps);
      resolved->unmap();
      gpu_seconds += static_cast<double>(stamps[1] - stamps[0]) * ctx.queue->timestamp_period() * 1e-9;
    }
  }
  state.counters["passes"] = static_cast<double>(passes);
  state.counters["gpu_ms/frame"] =
      benchmark::Counter(gpu_seconds * 1e3, benchmark::Counter::kAvgIterations);
}

// Layer blur: the argument is twice the sigma.
void BM_LayerFrame(benchmark::State& state) { run_frames(state, layer_frame(static_cast<float>(state.range(0)) / 2.0f)); }
BENCHMARK(BM_LayerFrame)->Arg(0)->Arg(4)->Arg(12)->Arg(48)->Arg(128)->Unit(benchmark::kMillisecond)->UseRealTime();

// Backdrop blur: the argument is the radius (0: no record).
void BM_BackdropFrame(benchmark::State& state) { run_frames(state, backdrop_frame(static_cast<float>(state.range(0)))); }
BENCHMARK(BM_BackdropFrame)->Arg(0)->Arg(4)->Arg(10)->Arg(40)->Arg(156)->Unit(benchmark::kMillisecond)->UseRealTime();

// An overlay's first frame: 50 boxes into a 200 x 48 target.
void first_frame(const gpu::GpuContext& ctx, render::Renderer& renderer) {
  render::FrameResources resources;
  std::vector<draw::Instance> list;
  for (int i = 0; i < 50; ++i) {
    list.push_back(draw::Instance{.rect = {static_cast<float>(i * 4), 10, 3, 20}, .fill = {1, 1, 1, 1},
                                    .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED});
  }
  renderer.prepare(resources, list, 200, 48);
  const gpu::OffscreenTarget target = renderer.offscreen_target(200, 48, vk::TextureFormat::Bgra8Unorm);
  vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, vk::LoadClear{});
  renderer.submit(*ctx.queue, std::move(encoder));
  ctx.device->poll(true);
}

void BM_ReopenOverlayCold(benchmark::State& state) {
  for (auto _ : state) {
    gpu::GpuContext ctx = new_context();
    auto renderer = std::make_unique<render::Renderer>(ctx, vk::TextureFormat::Bgra8Unorm);
    first_frame(ctx, *renderer);
  }
}
BENCHMARK(BM_ReopenOverlayCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReopenOverlayParked(benchmark::State& state) {
  render::warm::ParkingSlot slot;
  {
    gpu::GpuContext ctx = new_context();
    slot.park(ctx, std::make_unique<render::Renderer>(ctx, vk::TextureFormat::Bgra8Unorm), std::chrono::seconds(300),
              std::chrono::nanoseconds(0));
  }
  for (auto _ : state) {
    auto taken = slot.take();
    if (!taken) {
      state.SkipWithError("nothing parked");
      break;
    }
    first_frame(taken->context, *taken->renderer);
    slot.park(taken->context, std::move(taken->renderer), std::chrono::seconds(300), std::chrono::nanoseconds(0));
  }
  slot.discard();
}
BENCHMARK(BM_ReopenOverlayParked)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
