// A whole frame of the main window (its view built again, committed, laid
// out and built into a display list, without a renderer) on the Words page
// with a full dictionary of 200 words, and on the Snippets page with 1,000
// snippets. Run on one core (taskset -c N) for the per-core figure.
#include <benchmark/benchmark.h>

#include <string>

#include "held_history.h"
#include "main/app/app_windows.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::MainWindow;

// Every frame's tick reports a change, so every frame builds the window again.
void time_frames(benchmark::State& state, MainWindow w) {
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

void BM_WordsPageFrame(benchmark::State& state) {
  auto link = bench::held_history({});
  link->records.service_identity = "client/acct";
  MainWindow w(link);
  w.page = talvo::main_window::kPageWords;
  std::vector<std::string> words;
  for (std::int64_t i = 0; i < state.range(0); ++i) words.push_back("Spelling " + std::to_string(i));
  w.words.words = std::move(words);
  w.words.selected = "Spelling 3";
  w.words.list_active = true;
  time_frames(state, std::move(w));
}
BENCHMARK(BM_WordsPageFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_SnippetsPageFrame(benchmark::State& state) {
  auto link = bench::held_history({});
  link->records.snippet_service = true;
  link->records.snippets_connected = true;
  link->records.snippets_fetched = true;
  auto& cache = link->records.saved.snippet_cache["acct"].snippets;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    cache.push_back({"00000000-0000-4000-8000-" + std::to_string(100000000000 + i), "phrase " + std::to_string(i),
                     "The text of snippet " + std::to_string(i) + "\nwith a second line"});
  }
  MainWindow w(link);
  w.page = talvo::main_window::kPageSnippets;
  time_frames(state, std::move(w));
}
BENCHMARK(BM_SnippetsPageFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
