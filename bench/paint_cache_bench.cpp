// The display-list build of a 10,000-node frame holding 100 cache roots of 99
// descendants each: every root drawn into its layer (before the cache holds), and the
// same frame replayed from the retained layers (after it holds).
#include <benchmark/benchmark.h>

#include <memory>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"
#include "kelp/paint/testing/retained_layers.h"

namespace {

using kelp::commit::FlatNode;

struct Frame {
  kelp::commit::FlatList nodes;
  std::unique_ptr<kelp_motion::Scene> scene = std::make_unique<kelp_motion::Scene>();

  void add(kelp::commit::NodeId id, std::optional<std::uint32_t> parent, kelp::commit::Rect r) {
    kelp::paint::build::testing::add_laid_out(nodes, *scene, id, parent, r);
  }
};

// A root, 100 cards in a 10 × 10 grid, each a cache root holding 99 small boxes.
std::unique_ptr<Frame> cached_frame() {
  auto f = std::make_unique<Frame>();
  f->add(1, std::nullopt, {0, 0, 1000, 1000});
  kelp::commit::NodeId id = 2;
  for (int card = 0; card < 100; ++card) {
    const float x = static_cast<float>(card % 10) * 100, y = static_cast<float>(card / 10) * 100;
    f->add(id++, 0, {x, y, x + 96, y + 96});
    FlatNode& c = f->nodes.back();
    paint_mut(c).background = {0.95f, 0.95f, 0.97f, 1};
    paint_mut(c).radii = {6, 6, 6, 6};
    paint_mut(c).decoration = kelp::el::Rc<kelp::el::Decoration>::make({});
    paint_mut(c).decoration.make_mut().cache_root = true;
    const auto card_index = static_cast<std::uint32_t>(f->nodes.size() - 1);
    for (int k = 0; k < 99 && f->nodes.size() < 10000; ++k) {
      const float bx = x + 2 + static_cast<float>(k % 11) * 8, by = y + 2 + static_cast<float>(k / 11) * 10;
      f->add(id++, card_index, {bx, by, bx + 6, by + 8});
      paint_mut(f->nodes.back()).background = {0.2f, 0.4f, 0.8f, 1};
    }
  }
  f->scene->rebuild_order();
  f->scene->resolve();
  return f;
}

struct Setup {
  std::unique_ptr<Frame> frame = cached_frame();
  kelp::paint::CachedLayerTable cache;
  std::unordered_map<std::uint64_t, std::uint64_t> retained;
  kelp::paint::build::EffectInputs ex;
  kelp::paint::build::PaintTables tables;
  Setup() {
    ex.cache_layers = true;
    ex.cache = &cache;
    ex.retained_layers = &retained;
    ex.commit_generation = 1;
  }
  kelp::paint::build::BuildInputs inputs() const {
    return {.nodes = frame->nodes, .scene = frame->scene.get(), .scale = 2, .viewport = {1000, 1000}, .effects = &ex};
  }
  // The renderer's part: textures of the layers drawn this frame.
  void keep_textures() { kelp::paint::testing::keep_textures(tables.list.instances, retained); }
};

void report(benchmark::State& state, const Setup& s) {
  state.counters["nodes"] = static_cast<double>(s.frame->nodes.size());
  state.counters["instances"] = static_cast<double>(s.tables.list.instances.size());
  std::size_t reused = 0;
  for (const auto& layer : kelp::paint::testing::closed_layers(s.tables.list.instances)) reused += layer.placed ? 1 : 0;
  state.counters["layers_reused"] = static_cast<double>(reused);
}

// Every frame draws every layer: the renderer keeps no texture.
void BM_CacheRootsDrawn(benchmark::State& state) {
  Setup s;
  const auto in = s.inputs();
  for (int i = 0; i < 3; ++i) kelp::paint::build::build(in, s.tables);
  for (auto _ : state) benchmark::DoNotOptimize(kelp::paint::build::build(in, s.tables));
  report(state, s);
}

// The textures hold: every layer is placed from its texture.
void BM_CacheRootsReplayed(benchmark::State& state) {
  Setup s;
  const auto in = s.inputs();
  kelp::paint::build::build(in, s.tables);
  s.keep_textures();
  for (int i = 0; i < 3; ++i) kelp::paint::build::build(in, s.tables);
  for (auto _ : state) benchmark::DoNotOptimize(kelp::paint::build::build(in, s.tables));
  report(state, s);
}

}  // namespace

BENCHMARK(BM_CacheRootsDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheRootsReplayed)->Unit(benchmark::kMicrosecond);
