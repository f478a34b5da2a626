// The main window: the search palette's results for one keystroke over a long
// history, and a whole frame of the window (its view built again, committed,
// laid out and built into a display list) with 10,000 transcripts and the
// palette open on a query, without a renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "main/app/app_windows.h"
#include "held_history.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::MainWindow;

// The results the palette builds for each keystroke of "rail spa".
void BM_PaletteResultsPerKeystroke(benchmark::State& state) {
  MainWindow w(bench::held_history({.count = static_cast<std::size_t>(state.range(0))}));
  w.toggle_palette();
  const std::string typed = "rail spa";
  std::size_t at = 0;
  for (auto _ : state) {
    at = at % typed.size() + 1;
    w.palette->text = typed.substr(0, at);
    benchmark::DoNotOptimize(w.palette_results());
  }
}
BENCHMARK(BM_PaletteResultsPerKeystroke)->Arg(50'000)->Unit(benchmark::kMicrosecond);

// Every frame's tick reports a change, so every frame builds the window again.
void BM_MainWindowFrameWithSearch(benchmark::State& state) {
  MainWindow w(bench::held_history({.count = 10'000}));
  w.toggle_palette();
  w.palette->text = "rail";
  auto rt = talvo::main::main_window_runtime(std::move(w), false, talvo::main_window::kMainWidth,
                                             talvo::main_window::kMainHeight, 1);
  rt->tick = [](kelp::el::StateRef, kelp::runtime::Tx&, double) { return true; };
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);
  const std::uint64_t commits = rt->commit_count;
  for (auto _ : state) benchmark::DoNotOptimize(rt->frame(0.0, 1.0 / 60));
  state.counters["commits_per_frame"] =
      static_cast<double>(rt->commit_count - commits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainWindowFrameWithSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
