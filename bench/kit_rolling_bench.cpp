// The rolling text at its worst case: a text of 48 clusters whose whole middle
// changes (every cluster moves one place), so the weighted matching fills its
// largest table, 48 x 48, on every change. Measured alone and through the view,
// which also keeps the key's cache entry and builds the 48 cluster elements.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kelp_kit/rolling_text/rolling_text.h"

namespace {

using kelp_kit::RollingText;

const std::string kRollingBenchText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV";

std::string rotated_by_one(const std::string& s) { return s.substr(1) + s.front(); }

void BM_RollingMatch48x48(benchmark::State& state) {
  const std::vector<std::string> old_c = kelp_kit::grapheme_clusters(kRollingBenchText);
  const std::vector<std::string> new_c = kelp_kit::grapheme_clusters(rotated_by_one(kRollingBenchText));
  for (auto _ : state) {
    benchmark::DoNotOptimize(RollingText::match_clusters(old_c, new_c, false));
  }
}
BENCHMARK(BM_RollingMatch48x48);

void BM_RollingView48x48(benchmark::State& state) {
  const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  const std::string texts[2] = {kRollingBenchText, rotated_by_one(kRollingBenchText)};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RollingText::view({.key = "bench-rolling", .text = texts[i++ % 2]}, theme));
  }
}
BENCHMARK(BM_RollingView48x48);

}  // namespace
