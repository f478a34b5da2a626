// The commit apply over a 10,000-node tree: unchanged (the whole tree is one
// carried run, so the motion pass skips it as a reused span), copied or taken
// out of the old list as the view step's reuse takes it, and with every node
// moved (no span survives). Counted: the heap blocks an apply takes after warm-up.
#include <benchmark/benchmark.h>

#include "base/testing/counting_new.h"
#include "kelp/commit/apply/apply.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using namespace kelp;

constexpr std::uint32_t kNodes = 10'000;

commit::FlatList column_of(std::uint32_t n, float shift) {
  commit::FlatList nodes(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    nodes[i].id = i + 1;
    nodes[i].key_path = "app/" + std::to_string(i);
    if (i > 0) nodes[i].parent = 0;
    nodes[i].frame = {0, 20.0f * static_cast<float>(i) + shift, 300, 20};
    nodes[i].rect = {0, nodes[i].frame.y, 300, nodes[i].frame.y + 20};
  }
  return nodes;
}

// The measured apply, out of line so that a profile can count it alone
// (valgrind --tool=callgrind --toggle-collect='*measured_apply*').
[[gnu::noinline]] void measured_apply(runtime::Runtime& rt, commit::Retained& retained,
                                      commit::apply::ApplyState& state, commit::apply::Prepared prepared,
                                      commit::apply::MotionSteps& motion) {
  commit::apply::apply(runtime::commit_driver::apply_window(rt), retained, state, std::move(prepared), runtime::Tx{},
                       motion);
}

// The state of an apply as the view step hands it over: the old list in the retained
// state and its map, and the new list as one carried run over the old.
struct ApplyTree {
  commit::FlatList old_nodes;
  commit::FlatList new_nodes;
  bool moved = false;

  // `moved`: the run moved its nodes out of the old list, as the view step's reuse does,
  // and left placeholders there; otherwise it copied them and the old list holds them whole.
  commit::apply::Prepared prepare(commit::Retained& retained) const {
    retained.list = old_nodes;
    if (moved)
      for (std::uint32_t i = 1; i < kNodes; ++i) leave_placeholder(retained.list[i]);
    retained.id_map.clear();
    for (std::uint32_t i = 0; i < kNodes; ++i) retained.id_map.emplace(old_nodes[i].id, i);
    commit::apply::Prepared prepared{.flat = {.list = new_nodes}};
    prepared.flat.runs.push_back(
        {.new_start = 1, .old_start = 1, .count = kNodes - 1, .same_paths = true, .moved = moved});
    return prepared;
  }
};

void apply_tree(benchmark::State& bench, float shift, bool moved = false) {
  runtime::Runtime rt(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f);
  const ApplyTree tree{.old_nodes = column_of(kNodes, 0), .new_nodes = column_of(kNodes, shift), .moved = moved};
  for (const commit::FlatNode& n : tree.old_nodes)
    rt.motion->insert(
        n.id, {.parent = n.parent ? std::optional<kelp_motion::NodeId>(1) : std::nullopt, .rect = n.frame}, false, 0);
  commit::Retained retained;
  commit::apply::ApplyState state;
  state.applies = 1;  // not the window's first apply
  commit::apply::MotionSteps motion;
  // Warm-up, then the blocks of 20 applies alone, their inputs made outside the count.
  constexpr int kCounted = 20;
  std::size_t blocks = 0;
  for (int i = 0; i < 3 + kCounted; ++i) {
    commit::apply::Prepared prepared = tree.prepare(retained);
    const std::size_t before = bench_support::heap_blocks();
    measured_apply(rt, retained, state, std::move(prepared), motion);
    if (i >= 3) blocks += bench_support::heap_blocks() - before;
  }
  std::size_t spans = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    commit::apply::Prepared prepared = tree.prepare(retained);
    bench.ResumeTiming();
    measured_apply(rt, retained, state, std::move(prepared), motion);
    spans = state.spans.capacity();
  }
  benchmark::DoNotOptimize(spans);
  bench.counters["heap_blocks_per_frame"] = static_cast<double>(blocks) / kCounted;
}

void BM_ApplyUnchanged10k(benchmark::State& bench) { apply_tree(bench, 0); }
void BM_ApplyEveryNodeMoved10k(benchmark::State& bench) { apply_tree(bench, 1); }
void BM_ApplyUnchangedTaken10k(benchmark::State& bench) { apply_tree(bench, 0, true); }
BENCHMARK(BM_ApplyUnchanged10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyUnchangedTaken10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ApplyEveryNodeMoved10k)->Unit(benchmark::kMicrosecond);

}  // namespace
