// Finding elements by key path in a window's flat node list: through the key index
// against the linear search it replaces, and the cost of building the index.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/index/flat_keys.h"

namespace {

using kelp::commit::FlatList;
using kelp::commit::FlatNode;

// A list of `n` nodes, rows of a few keyed children each, as a feed looks: root >
// list > #i wrappers > row-i > [title, body, #2 > actions].
FlatList feed(std::size_t n) {
  FlatList nodes;
  auto add = [&](std::optional<std::uint32_t> parent, std::optional<std::string> key, std::size_t index) {
    FlatNode node;
    node.parent = parent;
    const std::string segment = key ? *key : "#" + std::to_string(index);
    node.key_path = parent ? nodes[*parent].key_path + "/" + segment : segment;
    node.key = std::move(key);
    nodes.push_back(std::move(node));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  };
  const std::uint32_t root = add(std::nullopt, "root", 0);
  const std::uint32_t list = add(root, "list", 0);
  for (std::size_t i = 0; nodes.size() < n; ++i) {
    const std::uint32_t wrap = add(list, std::nullopt, i);
    const std::uint32_t row = add(wrap, "row-" + std::to_string(i), 0);
    add(row, "title", 0);
    add(row, "body", 1);
    const std::uint32_t actions = add(row, std::nullopt, 2);
    add(actions, "reply", 0);
  }
  nodes.resize(n);
  return nodes;
}

// Queries the way views write them, at random rows: a row by its own key
// ("list/row-i"), or a child whose own key every row repeats ("row-i/title"), whose
// key chain holds every row's title.
std::vector<std::string> queries(std::size_t n, bool repeated_key) {
  std::mt19937_64 rng(1);
  const std::size_t rows = n / 6;
  std::uniform_int_distribution<std::size_t> row(0, rows - 1);
  std::vector<std::string> out;
  for (int i = 0; i < 64; ++i) {
    const std::string r = "row-" + std::to_string(row(rng));
    out.push_back(repeated_key ? r + "/title" : "list/" + r);
  }
  return out;
}

void BM_FindThroughIndex(benchmark::State& state) {
  const FlatList nodes = feed(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string> qs = queries(nodes.size(), state.range(1) != 0);
  kelp::runtime::KeyIndex index;
  kelp::runtime::key_index::build(index, kelp::runtime::FlatKeys(nodes));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kelp::runtime::find_element(&index, nodes, qs[i++ % qs.size()]));
}
BENCHMARK(BM_FindThroughIndex)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"nodes", "repeated_key"});

void BM_FindLinear(benchmark::State& state) {
  const FlatList nodes = feed(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::string> qs = queries(nodes.size(), state.range(1) != 0);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(kelp::runtime::find_element(nullptr, nodes, qs[i++ % qs.size()]));
}
BENCHMARK(BM_FindLinear)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"nodes", "repeated_key"});

// A rebuild after a commit, the storage of the previous build kept.
void BM_BuildIndex(benchmark::State& state) {
  const FlatList nodes = feed(static_cast<std::size_t>(state.range(0)));
  kelp::runtime::KeyIndex index;
  kelp::runtime::key_index::build(index, kelp::runtime::FlatKeys(nodes));
  for (auto _ : state) {
    kelp::runtime::key_index::build(index, kelp::runtime::FlatKeys(nodes));
    benchmark::DoNotOptimize(index.key_heads.size());
  }
}
BENCHMARK(BM_BuildIndex)->Arg(1000)->Arg(10000);

}  // namespace
