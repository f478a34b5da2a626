// Pointer-move hit testing: the topmost pointer target under the pointer and
// the node a press there would reach, against 1,000 and 10,000 hit regions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <unordered_set>

#include "base/testing/counting_new.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp/input/hit.h"

namespace {

using kelp::commit::FlatNode;
using kelp::input::HitView;
using kelp::window_state::PaintedInput;
using kelp::input::Point;

// A scrolling grid of cards, each a pressable box holding a selectable label;
// every card and label records a hit region, in paint order.
struct Window {
  kelp::commit::FlatList nodes;
  PaintedInput painted;
  std::unordered_set<std::uint32_t> exiting;
  std::vector<Point> path;  // the pointer's positions, cycled through

  Window(int regions, bool turned) {
    const int cards = regions / 2;
    const int columns = 40;
    nodes.reserve(static_cast<std::size_t>(regions) + 1);
    FlatNode root;
    root.key_path = "root";
    root.id = 1;
    root.rect = {0, 0, 4000, 4000};
    nodes.push_back(std::move(root));
    kelp::el::Handlers h;
    h.on_press = kelp::el::TxHandler([](const kelp::el::HandlerStates&, kelp::el::Tx&) {});
    const auto handlers = kelp::el::Rc<kelp::el::Handlers>::make(std::move(h));
    kelp::el::TextBody body("label");
    body.selectable = 1;
    const auto text = kelp::el::Rc<kelp::el::TextBody>::make(std::move(body));
    for (int i = 0; i < cards; ++i) {
      const float x = static_cast<float>(i % columns) * 100.0f;
      const float y = static_cast<float>(i / columns) * 60.0f;
      FlatNode card;
      card.key_path = "root/card#" + std::to_string(i);
      card.id = 2 + 2 * static_cast<std::uint64_t>(i);
      card.parent = 0;
      card.rect = {x, y, x + 96, y + 56};
      card.handlers = handlers;
      FlatNode label;
      label.key_path = card.key_path + "/label";
      label.id = card.id + 1;
      label.parent = static_cast<std::uint32_t>(nodes.size());
      label.rect = {x + 8, y + 8, x + 88, y + 28};
      label.text = text;
      nodes.push_back(std::move(card));
      nodes.push_back(std::move(label));
    }
    painted.drawn.assign(nodes.size(), {});
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
      painted.index[nodes[i].id] = i;
      if (i > 0) painted.hit_regions.push_back({.id = nodes[i].id, .rect = nodes[i].rect});
    }
    if (turned) {
      // One small turned badge painted last: every region test goes through the keyed path.
      painted.layers.push_back({.transform = kelp::runtime::turn::rotation_about(std::numbers::pi_v<float> / 8, 50, 30)});
      painted.drawn[1].layer = 1;
      painted.turned.assign(2, {});
      painted.turned[1].rect = nodes[1].rect;
    }
    // The pointer sweeps diagonally across the whole grid, over cards, labels and gaps.
    const float height = std::ceil(static_cast<float>(cards) / columns) * 60.0f;
    for (int i = 0; i < 4096; ++i) {
      const float t = static_cast<float>(i) / 4096.0f;
      path.push_back({.x = std::fmod(t * 7919.0f, 4000.0f), .y = std::fmod(t * 104729.0f, height)});
    }
  }

  HitView view() const {
    return {.nodes = nodes,
            .painted = &painted,
            .scale = 2.0f,
            .modal = nullptr,
            .is_exiting = [this](std::uint32_t i) { return exiting.contains(i); },
            .retained = {},
            .link_at = {},
            .is_focusable = {}};
  }
};

void pointer_move(benchmark::State& state, bool turned) {
  const Window w(static_cast<int>(state.range(0)), turned);
  const HitView v = w.view();
  std::size_t i = 0;
  std::size_t found = 0;
  const std::size_t blocks = bench_support::heap_blocks();
  for (auto _ : state) {
    const Point p = w.path[i++ & 4095];
    const auto top = kelp::input::hit::topmost_at(v, p);
    const auto press = kelp::input::hit::press_target_at(v, p);
    found += top.has_value();
    benchmark::DoNotOptimize(press);
  }
  const auto taken = static_cast<double>(bench_support::heap_blocks() - blocks);
  state.counters["heap_blocks"] = taken;
  state.counters["hit_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

// The point under no region: the whole list is walked, twice.
void pointer_miss(benchmark::State& state) {
  const Window w(static_cast<int>(state.range(0)), false);
  const HitView v = w.view();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kelp::input::hit::topmost_at(v, {-5, -5}));
    benchmark::DoNotOptimize(kelp::input::hit::press_target_at(v, {-5, -5}));
  }
}

void BM_PointerMove(benchmark::State& state) { pointer_move(state, false); }
void BM_PointerMoveTurned(benchmark::State& state) { pointer_move(state, true); }
void BM_PointerMiss(benchmark::State& state) { pointer_miss(state); }

BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMoveTurned)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerMiss)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
