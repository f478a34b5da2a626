// A pointer move through the whole input path of a window runtime: the move
// listeners, hover (listeners, hold check, target), the drag step of a held
// press, and the dispatch of every event the move queued to its handlers,
// against 1,000 and 10,000 hit regions.
#include <benchmark/benchmark.h>

#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/dispatch/dispatch.h"
#include "kelp/pointer/pointer.h"
#include "kelp/services/input_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::commit::FlatNode;

// A grid of cards; every card takes presses and hears hover changes, and
// every card records one hit region, in paint order.
struct Window {
  std::unique_ptr<kelp::runtime::Runtime> rt;
  std::vector<kelp::el::Point> path;
  // Raised by the handlers of every card, so one total covers presses, hover changes and hover
  // moves alike.
  std::size_t calls = 0;

  explicit Window(int regions) {
    // The window starts with an empty view and the minimal services plus input; the constructor
    // then fills in by hand the nodes and tables that the input path reads, so no commit or paint
    // has to run for the cards.
    kelp::runtime::Services services = kelp::runtime::minimal_services();
    services.input = kelp::services::input_service();
    rt = std::make_unique<kelp::runtime::Runtime>(kelp::runtime::WindowDescription{},
                                                  [](kelp::el::StateRef) { return kelp::el::El(); },
                                                  kelp::runtime::app_state(0), true, nullptr, 4000.0f, 4000.0f, 1.0f,
                                                  std::move(services));
    const int columns = 100;
    kelp::el::Handlers h;
    // The handlers capture this window's address to count their calls, so a Window must stay where
    // it was built while its runtime lives; moving or copying it would leave them counting into
    // the old object.
    h.on_press = kelp::el::TxHandler([this](const kelp::el::HandlerStates&, kelp::el::Tx&) { ++calls; });
    h.on_hover_change = kelp::el::BoolTxHandler([this](const kelp::el::HandlerStates&, bool, kelp::el::Tx&) { ++calls; });
    h.on_hover = kelp::el::TxHandler([this](const kelp::el::HandlerStates&, kelp::el::Tx&) { ++calls; });
    const auto handlers = kelp::el::Rc<kelp::el::Handlers>::make(std::move(h));
    FlatNode root;
    root.key_path = "root";
    root.id = 1;
    root.rect = {0, 0, 4000, 4000};
    kelp::commit::FlatList nodes;
    nodes.push_back(std::move(root));
    for (int i = 0; i < regions; ++i) {
      // Cells are 40 by 30 points, 100 to a row: card 250 is in column 50 of row 2, at x 2000, y
      // 60. The card covers only 36 by 26 of its cell, so a pointer in the 4-point gaps is over no
      // card.
      const float x = static_cast<float>(i % columns) * 40.0f;
      const float y = static_cast<float>(i / columns) * 30.0f;
      FlatNode card;
      card.key_path = "root/card#" + std::to_string(i);
      // The root has id 1, so card ids begin at 2; parent 0 is the root's place in the list, not
      // its id.
      card.id = 2 + static_cast<std::uint64_t>(i);
      card.parent = 0;
      card.rect = {x, y, x + 36, y + 26};
      card.handlers = handlers;
      nodes.push_back(std::move(card));
    }
    auto& painted = rt->input.painted;
    // Runs before the list is moved into the runtime, because it reads the nodes. Each node's id
    // is mapped to its place in the list, and the root at place 0 gets no hit region.
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
      painted.index[nodes[i].id] = i;
      rt->motion->insert(nodes[i].id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
      if (i > 0) painted.hit_regions.push_back({.id = nodes[i].id, .rect = nodes[i].rect});
    }
    rt->nodes = std::move(nodes);
    // Height of the rows that hold cards, so the path doesn't stray below them: 1,000 cards give
    // 10 rows and 300 points, 10,000 give 3,000.
    const float height = std::ceil(static_cast<float>(regions) / columns) * 30.0f;
    for (int i = 0; i < 4096; ++i) {
      const float t = static_cast<float>(i) / 4096.0f;
      // Each step adds about 1.9 points to x and 25.6 to y before wrapping, so successive moves
      // mostly land in another row: point 1 is (1.9, 25.6), point 2 is (3.9, 51.1) in the row
      // below.
      path.push_back({.x = std::fmod(t * 7919.0f, 4000.0f), .y = std::fmod(t * 104729.0f, height)});
    }
  }

  void dispatch_queued(kelp::runtime::Tx& pending) {
    for (kelp::runtime::QueuedEvent& q : rt->events.take()) kelp::dispatch::dispatch(*rt, q.event, pending);
  }
};

void pointer_move(benchmark::State& state, bool pressed) {
  Window w(static_cast<int>(state.range(0)));
  kelp::runtime::Tx pending;
  if (pressed) {
    // The press lands inside card 0 and is not released, so every measured move runs with it held.
    // Its events are dispatched here to leave the queue empty for the first move.
    kelp::pointer::motion(*w.rt, true, 10, 10);
    kelp::pointer::button(*w.rt, 10, 10);
    w.dispatch_queued(pending);
  }
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index over the path's 4,096 points, which works because that is a power
    // of two.
    const kelp::el::Point p = w.path[i++ & 4095];
    kelp::pointer::motion(*w.rt, true, p.x, p.y);
    w.dispatch_queued(pending);
    // A fresh transaction every 256 moves keeps what the handlers leave in it from piling up over
    // a long run.
    if ((i & 255) == 0) pending = kelp::runtime::Tx();
  }
  state.counters["handler_calls_per_move"] =
      static_cast<double>(w.calls) / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}

void BM_PointerMoveDispatch(benchmark::State& state) { pointer_move(state, false); }
void BM_PointerDragDispatch(benchmark::State& state) { pointer_move(state, true); }

BENCHMARK(BM_PointerMoveDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PointerDragDispatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
