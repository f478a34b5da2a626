// The paint pass of a window runtime on its own: after the view has been
// committed and has come to rest, one pass gathers the build's inputs from the
// window's state, builds the display list, paints the texts in flight, queues
// what observers are told and decides why the next frames are needed. No
// commit and no renderer take part.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

// `rows` labelled cards with a border and a button-like child.
kelp::el::El paint_pass_rows(std::int64_t rows) {
  kelp::el::El list = kelp::el::El::column().key("list").size(800, 600);
  for (std::int64_t i = 0; i < rows; ++i) {
    const std::string key = "row" + std::to_string(i);
    list = std::move(list).child(kelp::el::El::column()
                                     .key(key)
                                     .size(780, 48)
                                     .background({0.95f, 0.95f, 0.97f, 1})
                                     .border(1, {0.8f, 0.8f, 0.85f, 1})
                                     .radius(6)
                                     .child(kelp::el::El::text("Row " + std::to_string(i)).key("label"))
                                     .child(kelp::el::El().key("act").size(60, 20).background({0.2f, 0.4f, 0.9f, 1})));
  }
  return list;
}

void BM_PaintPass(benchmark::State& state) {
  const std::int64_t rows = state.range(0);
  kelp::runtime::Services services = kelp::runtime::paint::window_services();
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*services.paint);
  kelp::runtime::Runtime rt(
      {}, [rows](kelp::el::StateRef) { return paint_pass_rows(rows); }, kelp::runtime::app_state(0), false,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 800, 600,
      2.0f, std::move(services));
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // the entering rows have settled
  const std::uint64_t builds = road.builds();
  for (auto _ : state) benchmark::DoNotOptimize(road.paint(rt, false, 1.0 / 60));
  state.counters["builds_per_pass"] =
      static_cast<double>(road.builds() - builds) / static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(rt.nodes.size());
  state.counters["instances"] = static_cast<double>(road.tables().list.instances.size());
}
BENCHMARK(BM_PaintPass)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
