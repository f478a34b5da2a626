// Building a view's element tree: 10,000 elements with text and press
// handlers, heap blocks counted. Every element block that is not a shared
// record (handler table, handler callable, text record) is counted apart: a
// steady-state builder chain may allocate at most one such block per element.
// The tree takes several MB: with glibc's default settings the time was
// dominated by the heap being given back to the kernel after each iteration and
// faulted in again. The benchmarks' main configures the heap as the application
// does; `page_faults` per rebuild shows whether the heap is kept.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <ranges>
#include <string>

#include "base/testing/counting_new.h"
#include "kelp/el/el.h"

namespace {

using namespace kelp::el;

struct App {
  int selected = -1;
};

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

constexpr int kRows = 5000;  // each row: a pressable group and its text: 10,000 elements
const Color kInk{0.9f, 0.9f, 0.9f, 1};

El row(int i, bool selected) {
  return El::group()
      .height(28)
      .padding_x(8)
      .gap(8)
      .align_items(item_align::center)
      .radius(6)
      .background(selected ? Color{0.2f, 0.3f, 0.6f, 1} : Color{})
      .on_press([i](App& app, Tx& tx) {
        app.selected = i;
        tx.request_commit();
      })
      .child(El::text("Row " + std::to_string(i)).color(kInk).truncate());
}

El tree(const App& app) {
  return El::column().gap(2).children_map(std::views::iota(0, kRows), [&](int i) { return row(i, i == app.selected); });
}

void BM_BuildTree(benchmark::State& state) {
  App app{42};
  std::size_t blocks = 0;
  const long faults_before = minor_faults();
  for (auto _ : state) {
    const std::size_t before = bench_support::heap_blocks();
    El root = tree(app);
    blocks = bench_support::heap_blocks() - before;
    benchmark::DoNotOptimize(root);
  }
  state.counters["page_faults"] =
      benchmark::Counter(static_cast<double>(minor_faults() - faults_before), benchmark::Counter::kAvgIterations);
  // Shared records per row: the handler table, its callable and the text record.
  const double elements = 2.0 * kRows + 1;
  const double shared = 3.0 * kRows;
  state.counters["blocks_per_element"] = static_cast<double>(blocks) / elements;
  state.counters["other_blocks_per_element"] = (static_cast<double>(blocks) - shared) / elements;
  state.counters["elements_per_second"] = benchmark::Counter(elements, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

// The same tree kept by a retained copy while the next one is built: copies
// share records instead of cloning them.
void BM_CopyTree(benchmark::State& state) {
  const El root = tree(App{});
  std::size_t blocks = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::heap_blocks();
    El copy = root;
    blocks = bench_support::heap_blocks() - before;
    benchmark::DoNotOptimize(copy);
  }
  state.counters["blocks_per_element"] = static_cast<double>(blocks) / (2.0 * kRows + 1);
}
BENCHMARK(BM_CopyTree)->Unit(benchmark::kMillisecond);

}  // namespace
