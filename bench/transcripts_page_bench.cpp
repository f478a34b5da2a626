// The Transcripts page over 10,000 transcripts: a frame of the window while
// the feed scrolls by wheel (its virtual list building the rows that come
// into view), and the search of the whole history for each keystroke typed
// into its search field.
#include <benchmark/benchmark.h>

#include <string>

#include "kelp/keys/gesture_entry.h"
#include "main/app/app_windows.h"
#include "held_history.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::MainWindow;

// Twenty transcripts a day; one in fifty mentions the rail.
constexpr bench::HistoryShape kFeed{.count = 10'000, .mention_every = 50, .minutes_apart = 72};

// One wheel notch and one frame; down the feed and back every 400 notches.
void BM_TranscriptsFrameScrolling(benchmark::State& state) {
  auto rt = talvo::main::main_window_runtime(MainWindow(bench::held_history(kFeed)), false, talvo::main_window::kMainWidth,
                                             talvo::main_window::kMainHeight, 1);
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);
  float dy = 120.0f;
  int notches = 0;
  for (auto _ : state) {
    if (++notches % 400 == 0) dy = -dy;
    kelp::gesture::queue_wheel(*rt, {.dy = dy, .x = 700, .y = 500, .precise = true});
    rt->frame(0.016, 0.016);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TranscriptsFrameScrolling)->Unit(benchmark::kMicrosecond);

// What each keystroke of "rail spa" costs the page: the field's change
// handler refreshes the visible list and rebuilds the feed's rows.
void BM_TranscriptsSearchPerKeystroke(benchmark::State& state) {
  bench::HistoryShape feed = kFeed;
  feed.count = static_cast<std::size_t>(state.range(0));
  MainWindow w(bench::held_history(feed));
  const std::string typed = "rail spa";
  std::size_t at = 0;
  for (auto _ : state) {
    at = at % typed.size() + 1;
    w.transcripts.search = kelp::el::EditState::from_text(typed.substr(0, at));
    w.search_changed();
    benchmark::DoNotOptimize(w.transcripts.feed.size());
  }
}
BENCHMARK(BM_TranscriptsSearchPerKeystroke)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
