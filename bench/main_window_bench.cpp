// The main window: the search palette's results for one keystroke over a long
// history, and a whole frame of the window (its view built again, committed,
// laid out and built into a display list) with 10,000 transcripts and the
// palette open on a query, without a renderer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "main/app/app_windows.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::HeldLink;
using talvo::main_window::MainWindow;

// `count` transcripts of the account's scope, one a minute; one in a hundred
// mentions the rail, so a query finds its six matches only deep in the list.
std::shared_ptr<HeldLink> history_of(std::size_t count) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = talvo::main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.theme = 0;
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (std::size_t i = 0; i < count; ++i) {
    talvo::history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = i % 100 == 99 ? "Move the rail spacing to the grid, entry " + std::to_string(i)
                           : "Lunch with the design team about the proofs, entry " + std::to_string(i);
    e.scope = "acct";
    e.timestamp_ms = now - static_cast<std::int64_t>(i) * 60'000;
    link->records.saved.entries.push_back(std::move(e));
  }
  return link;
}

// The results the palette builds for each keystroke of "rail spa".
void BM_PaletteResultsPerKeystroke(benchmark::State& state) {
  MainWindow w(history_of(static_cast<std::size_t>(state.range(0))));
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
  MainWindow w(history_of(10'000));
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
