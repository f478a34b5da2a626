// The per-window runtime: a steady frame in which nothing changed (no commit,
// no heap block taken) at 1,000 and 10,000 retained nodes, and one live value
// fanned out to 1,000 bound nodes per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/testing/counting_new.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::runtime::Runtime;
namespace live = kelp::runtime::live;

std::unique_ptr<Runtime> runtime_with(std::size_t n) {
  auto rt = std::make_unique<Runtime>(kelp::runtime::WindowDescription{},
                                      [](kelp::el::StateRef) { return kelp::el::El(); },
                                      kelp::runtime::app_state(0), true, nullptr, 800.0f, 600.0f, 2.0f);
  rt->nodes.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    rt->nodes[i].id = i + 1;
    rt->nodes[i].key_path = "row/" + std::to_string(i);
    if (i > 0) rt->nodes[i].parent = static_cast<std::uint32_t>((i - 1) / 4);
  }
  rt->frame(0.0, 0.0);  // the first frame commits
  return rt;
}

void BM_SteadyFrame(benchmark::State& state) {
  auto rt = runtime_with(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t commits = rt->commit_count;
  // Counted around frames alone: the benchmark loop's own bookkeeping takes blocks too.
  const std::size_t before = bench_support::heap_blocks();
  for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(rt->frame(0.0, 1.0 / 60));
  const std::size_t blocks = bench_support::heap_blocks() - before;
  for (auto _ : state) benchmark::DoNotOptimize(rt->frame(0.0, 1.0 / 60));
  state.counters["commits"] = static_cast<double>(rt->commit_count - commits);
  state.counters["heap_blocks_in_1000_frames"] = static_cast<double>(blocks);
}
BENCHMARK(BM_SteadyFrame)->Arg(1000)->Arg(10000);

// One cell followed by every node's opacity binding: each frame writes it once
// and the runtime hands the value to the motion store for every node.
void BM_LiveFanOut(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  auto rt = runtime_with(0);
  auto cell = std::make_shared<live::Live<live::Lanes>>();
  const auto source = std::make_shared<const live::BindingSource>(live::BindingSource{.cell = cell});
  rt->nodes.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    kelp::commit::FlatNode& node = rt->nodes[i];
    node.id = i + 1;
    rt->motion->insert(node.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
    kelp::el::Binding b;
    b.source = source;
    b.kind = kelp::el::BoundProperty::opacity;
    kelp::commit::visual_mut(node).paint_tracks.push_back(std::move(b));
  }
  rt->set_waker([] {});
  float v = 0.0f;
  for (auto _ : state) {
    v = v > 0.9f ? 0.0f : v + 0.01f;
    cell->set({v});
    benchmark::DoNotOptimize(rt->frame(0.0, 1.0 / 60));
  }
  state.counters["subscriptions"] = static_cast<double>(rt->subscriptions.size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LiveFanOut)->Arg(1000);

}  // namespace
