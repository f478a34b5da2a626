// kelp element values: colour conversions per drawing record, triangulation of
// fills, and building handler-carrying elements (heap blocks counted).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/el.h"
#include "kelp/el/shape.h"

namespace {

std::atomic<std::size_t> g_allocations{0};

}  // namespace

// The global operators are replaced with malloc and free on purpose, to count
// heap blocks; g++ takes the pairing inside them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kelp::el;

void BM_PremultipliedForTarget(benchmark::State& state) {
  const bool encode = state.range(0) != 0;
  Color c{0.2f, 0.5f, 0.8f, 0.6f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(premultiplied_for_target(c, encode, 0.9f));
  }
}
BENCHMARK(BM_PremultipliedForTarget)->Arg(0)->Arg(1);

void BM_TriangulateCircle(benchmark::State& state) {
  std::vector<Point> pts;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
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
    const std::size_t before = g_allocations.load();
    for (int i = 0; i < 10000; ++i) {
      els.push_back(El::group().on_press([i](App& app, Tx&) { app.presses += i; }));
    }
    blocks = g_allocations.load() - before;
    benchmark::DoNotOptimize(els.data());
  }
  state.counters["blocks_per_element"] = static_cast<double>(blocks) / 10000.0;
}
BENCHMARK(BM_BuildHandlerElements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
