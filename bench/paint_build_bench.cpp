// The display-list build of a steady frame: a list of rows, each a rounded, bordered
// box holding a label with text, inside a clipping container; 1,000 and 10,000 nodes.
// Counted: heap blocks taken after warm-up, instances per node, time per node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/testing/counting_new.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/motion_prop.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace {

using kelp::commit::FlatNode;

struct Frame {
  kelp::commit::FlatList nodes;
  std::unique_ptr<kelp_motion::Scene> scene = std::make_unique<kelp_motion::Scene>();

  void add(kelp::commit::NodeId id, std::optional<std::uint32_t> parent, kelp::commit::Rect r) {
    kelp::paint::build::testing::add_laid_out(nodes, *scene, id, parent, r);
  }
};

// Rows of two nodes (box and label) under a clipping container. With `stacked`, the
// rows follow one another down the list, as in a long list: only the first twenty lie
// in the 600-point view, the rest below it. Otherwise every twenty rows start again at
// the top, so all of them are in view.
std::unique_ptr<Frame> frame_of(std::size_t count, bool stacked = false) {
  auto f = std::make_unique<Frame>();
  f->add(1, std::nullopt, {0, 0, 800, 600});
  f->add(2, 0, {0, 0, 800, 600});
  paint_mut(f->nodes[1]).decoration = kelp::el::Rc<kelp::el::Decoration>::make({});
  paint_mut(f->nodes[1]).decoration.make_mut().clip = true;
  kelp::commit::NodeId id = 3;
  for (std::size_t row = 0; f->nodes.size() + 2 <= count; ++row) {
    const float y = static_cast<float>(stacked ? row : row % 20) * 30.0f;
    f->add(id++, 1, {8, y, 792, y + 28});
    FlatNode& box = f->nodes.back();
    paint_mut(box).background = {0.95f, 0.95f, 0.97f, 1};
    paint_mut(box).border_width = 1;
    paint_mut(box).border_color = {0.8f, 0.8f, 0.85f, 1};
    paint_mut(box).radii = {6, 6, 6, 6};
    const auto box_index = static_cast<std::uint32_t>(f->nodes.size() - 1);
    f->add(id++, box_index, {16, y + 6, 400, y + 22});
    f->nodes.back().text = kelp::el::Rc<kelp::el::TextBody>::make(kelp::el::TextBody("row " + std::to_string(row)));
  }
  f->scene->rebuild_order();
  f->scene->resolve();
  return f;
}

// Out of line so that a profile can count the build alone.
[[gnu::noinline]] bool measured_build(const kelp::paint::build::BuildInputs& in,
                                      kelp::paint::build::PaintTables& tables) {
  return kelp::paint::build::build(in, tables);
}

// With `tracked`, every box holds a settled press-scale track, as a window whose
// buttons were pressed once does: the motion store is no longer empty.
void steady_build(benchmark::State& state, bool stacked) {
  const auto f = frame_of(static_cast<std::size_t>(state.range(0)), stacked);
  if (state.range(1) != 0) {
    for (const FlatNode& n : f->nodes) {
      if (paint_of(n).border_width > 0) {
        const auto prop = kelp::el::prop_id(kelp::el::MotionProp::press_scale);
        f->scene->store.jump1(n.id, prop, kelp_motion::ValueKind::Ratio, 1);
      }
    }
  }
  kelp::paint::build::PaintTables tables;
  const kelp::paint::build::BuildInputs in{
      .nodes = f->nodes, .scene = f->scene.get(), .scale = 2, .viewport = {800, 600}, .srgb_blend = true};
  for (int i = 0; i < 3; ++i) kelp::paint::build::build(in, tables);  // warm-up: the lists reach their size
  const std::size_t before = bench_support::heap_blocks();
  for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(kelp::paint::build::build(in, tables));
  const std::size_t blocks = bench_support::heap_blocks() - before;
  for (auto _ : state) benchmark::DoNotOptimize(measured_build(in, tables));
  const auto nodes = static_cast<double>(f->nodes.size());
  state.counters["heap_blocks_in_100_builds"] = static_cast<double>(blocks);
  state.counters["instances_per_node"] = static_cast<double>(tables.list.instances.size()) / nodes;
  state.counters["nodes"] = nodes;
  state.counters["on_screen_per_node"] =
      static_cast<double>(std::ranges::count(tables.on_screen, std::uint8_t{1})) / nodes;
  state.counters["time_per_node"] =
      benchmark::Counter(nodes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SteadyBuild(benchmark::State& state) { steady_build(state, false); }

// The same rows as a long list whose view shows the first twenty.
void BM_SteadyListBuild(benchmark::State& state) { steady_build(state, true); }

}  // namespace

BENCHMARK(BM_SteadyBuild)->ArgsProduct({{1000, 10000}, {0, 1}})->ArgNames({"nodes", "tracked"});
BENCHMARK(BM_SteadyListBuild)->ArgsProduct({{10000}, {0, 1}})->ArgNames({"nodes", "tracked"});
