// The commit apply with the window's motion on, over a 10,000-node tree in
// which 1,000 nodes change each commit (moved and faded, so they start travel
// and opacity springs while the rest is skipped as unchanged), and the motion
// store's step over what those commits left running, with its heap blocks.
#include <benchmark/benchmark.h>

#include "base/testing/counting_new.h"
#include "kelp/commit/apply/apply.h"
#include "kelp/commit/apply/motion/scene_motion.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/apply_window.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using namespace kelp;

constexpr std::uint32_t kNodes = 10'000;
constexpr std::uint32_t kEvery = 10;  // one node in ten is in motion

// Version 0 is the rest state; version 1 moves and fades every tenth node.
commit::FlatList tree(int version) {
  commit::FlatList nodes(kNodes);
  for (std::uint32_t i = 0; i < kNodes; ++i) {
    commit::FlatNode& n = nodes[i];
    n.id = i + 1;
    n.key_path = "app/" + std::to_string(i);
    if (i > 0) n.parent = 0;
    const bool moves = version == 1 && i > 0 && i % kEvery == 0;
    n.frame = {moves ? 8.0f : 0.0f, 20.0f * static_cast<float>(i), 300, 20};
    n.rect = {n.frame.x, n.frame.y, n.frame.x + 300, n.frame.y + 20};
    paint_mut(n).opacity = moves ? 0.5f : 1.0f;
  }
  return nodes;
}

struct Window {
  runtime::Runtime rt{runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f};
  commit::Retained retained;
  commit::apply::ApplyState state;
  commit::apply::motion::SceneMotion motion;
  double time = 0;

  void commit(commit::FlatList list) {
    commit::apply::apply(runtime::commit_driver::apply_window(rt), retained, state, {.flat = {.list = std::move(list)}},
                         runtime::Tx{}, motion);
  }
  void frame() {
    time += 1.0 / 120.0;
    rt.motion->store.set_time(time);
    rt.motion->frame();
  }
};

void BM_ApplyWithMotion10k1kMoving(benchmark::State& bench) {
  Window w;
  const commit::FlatList lists[2] = {tree(0), tree(1)};
  w.commit(lists[0]);  // the first apply places everything at once
  w.frame();
  int version = 1;
  for (auto _ : bench) {
    bench.PauseTiming();
    commit::FlatList next = lists[version];
    bench.ResumeTiming();
    w.commit(std::move(next));
    bench.PauseTiming();
    w.frame();
    version = 1 - version;
    bench.ResumeTiming();
  }
  bench.counters["running_tracks"] = static_cast<double>(w.rt.motion->store.running_count());
}
BENCHMARK(BM_ApplyWithMotion10k1kMoving)->Unit(benchmark::kMicrosecond);

void BM_StoreStepAfterApply(benchmark::State& bench) {
  Window w;
  w.commit(tree(0));
  w.frame();
  int version = 1;
  // A commit that sets 1,000 nodes moving (travel and opacity springs), with
  // a few frames so that the store's lists have grown to their size.
  const auto kick = [&] {
    w.commit(tree(version));
    version = 1 - version;
    for (int i = 0; i < 4; ++i) w.frame();
  };
  kelp_motion::Store& store = w.rt.motion->store;
  // One whole cycle first: the lists reach the size a cycle needs (as the
  // settle events of 1,000 nodes landing in one frame).
  kick();
  while (store.running_count() > 0) w.frame();
  kick();
  std::size_t blocks = 0, steps = 0, running = 0;
  for (auto _ : bench) {
    if (store.running_count() == 0) {
      bench.PauseTiming();
      kick();
      bench.ResumeTiming();
    }
    w.time += 1.0 / 120.0;
    store.set_time(w.time);
    const std::size_t before = bench_support::heap_blocks();
    store.step();
    blocks += bench_support::heap_blocks() - before;
    running += store.running_count();
    ++steps;
    benchmark::DoNotOptimize(store.lane_values().data());
  }
  bench.counters["running_tracks"] = static_cast<double>(running) / static_cast<double>(steps);
  bench.counters["heap_blocks_per_step"] = static_cast<double>(blocks) / static_cast<double>(steps);
}
BENCHMARK(BM_StoreStepAfterApply)->Unit(benchmark::kMicrosecond);

}  // namespace
