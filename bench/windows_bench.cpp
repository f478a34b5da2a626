// The per-frame costs of the window layer's bookkeeping: the image atlas with
// unchanged images (a lookup each), the atlas with one image changing every
// frame, and the pacing deadlines every host recomputes on every loop turn
// (which must not allocate).
#include <benchmark/benchmark.h>

#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/pixels/image_atlas.h"
#include "kelp/windows/pacing.h"

namespace {

using namespace kelp;

std::vector<pixels::Pixels> icons(int count) {
  std::vector<pixels::Pixels> out(static_cast<std::size_t>(count));
  for (auto& p : out) p.set(64, 64, std::vector<std::uint8_t>(64 * 64 * 4, 200));
  return out;
}

// A frame that draws `range(0)` unchanged 64 x 64 icons.
void BM_AtlasFrameUnchanged(benchmark::State& state) {
  const auto images = icons(static_cast<int>(state.range(0)));
  pixels::ImageAtlas atlas;
  for (const auto& p : images) atlas.place(p);
  for (auto _ : state) {
    atlas.begin_frame();
    for (const auto& p : images) benchmark::DoNotOptimize(atlas.place(p));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AtlasFrameUnchanged)->Arg(50)->Arg(500);

// The same frame with one 256 x 256 picture replaced each time (a live preview).
void BM_AtlasFrameOneChanging(benchmark::State& state) {
  const auto images = icons(50);
  pixels::Pixels live;
  std::vector<std::uint8_t> picture(256 * 256 * 4, 1);
  pixels::ImageAtlas atlas;
  for (auto _ : state) {
    state.PauseTiming();
    live.set(256, 256, picture);
    state.ResumeTiming();
    atlas.begin_frame();
    for (const auto& p : images) atlas.place(p);
    benchmark::DoNotOptimize(atlas.place(live));
  }
}
BENCHMARK(BM_AtlasFrameOneChanging);

void BM_FrameDeadline(benchmark::State& state) {
  const std::vector<double> wakes{1.25, 2.0, 3.5};
  const windows::pacing::RuntimeTimes rt{.clock_origin = windows::Instant{std::chrono::seconds(7)},
                                         .wake_deadlines = wakes,
                                         .paint_wake = 1.2,
                                         .frame_time = 1.19};
  const std::size_t before = bench_support::heap_blocks();
  for (auto _ : state) benchmark::DoNotOptimize(windows::pacing::frame_deadline(rt));
  state.counters["heap_blocks"] = static_cast<double>(bench_support::heap_blocks() - before);
}
BENCHMARK(BM_FrameDeadline);

}  // namespace
