// kelp element values: colour conversions per drawing record, triangulation of
// fills, and building handler-carrying elements (heap blocks counted).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/el/color.h"
#include "kelp/el/el.h"
#include "kelp/el/shape.h"

namespace {

using namespace kelp::el;

void BM_PremultipliedForTarget(benchmark::State& state) {
  const bool encode = state.range(0) != 0;
  Color c{0.2f, 0.5f, 0.8f, 0.6f};
  for (auto _ : state) {
    // Passing the non-const colour makes the compiler assume it may have changed, so the
    // conversion below can't be folded to a constant or moved out of the loop.
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(premultiplied_for_target(c, encode, 0.9f));
  }
}
BENCHMARK(BM_PremultipliedForTarget)->Arg(0)->Arg(1);

void BM_TriangulateCircle(benchmark::State& state) {
  std::vector<Point> pts;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    // The angle stops one step short of a full turn, so the last point never repeats the first:
    // with 16 points they lie 22.5 degrees apart, from 0 to 337.5.
    const float t = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    pts.push_back({std::cos(t) * 10.0f, std::sin(t) * 10.0f});
  }
  for (auto _ : state) benchmark::DoNotOptimize(shape::triangulate(pts));
}
BENCHMARK(BM_TriangulateCircle)->Arg(16)->Arg(64);

struct App {
  int presses = 0;
};

// 10,000 elements, each with a press handler capturing its index.
void BM_BuildHandlerElements(benchmark::State& state) {
  std::size_t blocks = 0;
  for (auto _ : state) {
    std::vector<El> els;
    els.reserve(10000);
    // Read after the reserve, so the vector's own buffer stays out of the count and no push_back
    // regrows it.
    const std::size_t before = bench_support::heap_blocks();
    for (int i = 0; i < 10000; ++i) {
      els.push_back(El::group().on_press([i](App& app, Tx&) { app.presses += i; }));
    }
    // Overwritten, not summed: the counter shows the last iteration alone, hence the division by
    // 10,000 elements without the iteration count.
    blocks = bench_support::heap_blocks() - before;
    benchmark::DoNotOptimize(els.data());
  }
  state.counters["blocks_per_element"] = static_cast<double>(blocks) / 10000.0;
}
BENCHMARK(BM_BuildHandlerElements)->Unit(benchmark::kMillisecond);

}  // namespace
