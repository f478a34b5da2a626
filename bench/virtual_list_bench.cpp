// Virtual list upkeep per commit: a key update of a long feed, the window
// while scrolling (offsets clean, binary searches only), and the offset
// rebuild after one row was measured.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp/runtime/virtual/list.h"

namespace {

using kelp::runtime::virtual_list::KeySet;
using kelp::runtime::virtual_list::VirtualList;

std::vector<std::string> feed_keys(std::size_t n, std::size_t first = 0) {
  std::vector<std::string> keys;
  keys.reserve(n);
  for (std::size_t i = first; i < first + n; ++i) keys.push_back("row-" + std::to_string(i));
  return keys;
}

VirtualList feed(std::size_t n) {
  VirtualList list;
  list.set_estimated_row_extent(45.0f);
  list.gap = 2.0f;
  list.viewport_extent = 800.0f;
  list.built_by_builder = true;
  list.set_row_keys(feed_keys(n), 1, false, 0.0f);
  return list;
}

// A new entry arrives at the top of the feed: every key moves down one row.
void BM_KeyUpdate(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  VirtualList list = feed(n);
  const std::vector<std::string> a = feed_keys(n, 0);
  const std::vector<std::string> b = feed_keys(n, 1);
  std::uint64_t generation = 2;
  for (auto _ : state) {
    auto anchor = list.set_row_keys(generation % 2 == 0 ? b : a, generation, true, 4000.0f);
    benchmark::DoNotOptimize(anchor);
    ++generation;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeyUpdate)->Arg(1000)->Arg(10000);

// Scrolling one frame at a time through the feed, re-windowing when needed.
void BM_ScrollWindow(benchmark::State& state) {
  VirtualList list = feed(static_cast<std::size_t>(state.range(0)));
  const float end = list.max_offset();
  float y = 0.0f;
  KeySet built;
  for (auto _ : state) {
    y = y + 37.0f > end ? 0.0f : y + 37.0f;
    if (list.needs_rewindow(false, y)) list.window(false, &built, y);
    benchmark::DoNotOptimize(list.start);
  }
}
BENCHMARK(BM_ScrollWindow)->Arg(100000);

// One row measured: the next read rebuilds the offsets of every row.
void BM_OffsetsAfterMeasure(benchmark::State& state) {
  VirtualList list = feed(static_cast<std::size_t>(state.range(0)));
  float extent = 40.0f;
  for (auto _ : state) {
    extent = extent == 40.0f ? 41.0f : 40.0f;
    list.record_row_extent("row-7", extent);
    benchmark::DoNotOptimize(list.row_top(list.row_count()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OffsetsAfterMeasure)->Arg(10000);

}  // namespace
