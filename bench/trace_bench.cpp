// The tooling's reads of a window of 10,000 keyed elements (100 rows of 99
// cells): one motion-lint trace line per frame, for a frame in which nothing
// changed (what a traced run pays on most frames) and for the first frame,
// which declares and places every element; and the element tree document,
// built and written as indented text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/trace/frame_line.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp/tooling/trace/trace_writer.h"
#include "kelp/tooling/trace/tree.h"

namespace {

constexpr int kRows = 100, kCells = 99;  // with the rows: 10,000 keyed elements

struct GridState {};

kelp::el::El grid_view(kelp::el::StateRef) {
  kelp::el::El column = kelp::el::El::column().key("grid");
  for (int r = 0; r < kRows; ++r) {
    kelp::el::El row = kelp::el::El::group().direction(kelp::el::FlexDirection::Row).key("r" + std::to_string(r));
    for (int c = 0; c < kCells; ++c)
      row = std::move(row).child(kelp::el::El().key("c" + std::to_string(c)).size(8, 6).background({0.2f, 0.4f, 0.6f, 1}));
    column = std::move(column).child(std::move(row));
  }
  return column;
}

std::unique_ptr<kelp::runtime::Runtime> grid_runtime() {
  const kelp::app::AppSpec spec{.title = "Grid",
                                .view = grid_view,
                                .initial_state = [] { return kelp::runtime::app_state(GridState{}); },
                                .geometry = {.width = 800, .height = 600}};
  auto rt = kelp::app::App::create_runtime(spec, spec.initial_state(), true, 800, 600, 2);
  rt->frame(0.0, 0.0);
  return rt;
}

void BM_TraceUnchangedFrame(benchmark::State& state) {
  const auto rt = grid_runtime();
  kelp::tooling::trace::TraceWriter w = kelp::tooling::trace::write_header("/dev/null", "virtual", 800, 600, 60, 2);
  if (!kelp::tooling::trace::write_frame(w, *rt, {}, 0.0, 0.0)) state.SkipWithError("the trace could not be written");
  double t = 0;
  for (auto _ : state) {
    t += 1000.0 / 60;
    if (!kelp::tooling::trace::write_frame(w, *rt, {}, t, 1.0)) state.SkipWithError("the trace could not be written");
  }
  state.counters["ns_per_element"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows * (kCells + 1),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceUnchangedFrame)->Unit(benchmark::kMillisecond);

void BM_TraceFirstFrame(benchmark::State& state) {
  const auto rt = grid_runtime();
  for (auto _ : state) {
    kelp::tooling::trace::TraceWriter w = kelp::tooling::trace::write_header("/dev/null", "virtual", 800, 600, 60, 2);
    if (!kelp::tooling::trace::write_frame(w, *rt, {}, 0.0, 0.0)) state.SkipWithError("the trace could not be written");
  }
}
BENCHMARK(BM_TraceFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TreeDump(benchmark::State& state) {
  const auto rt = grid_runtime();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text;
    kelp::tooling::trace::write_pretty(text, kelp::tooling::trace::write_tree(*rt, 0.0));
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TreeDump)->Unit(benchmark::kMillisecond);

}  // namespace
