// The Transcripts page over 10,000 transcripts: a frame of the window while
// the feed scrolls by wheel (its virtual list building the rows that come
// into view), and the search of the whole history for each keystroke typed
// into its search field.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "kelp/keys/gesture_entry.h"
#include "main/app/app_windows.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::HeldLink;
using talvo::main_window::MainWindow;

// `count` transcripts of the account's scope, twenty a day; one in fifty
// mentions the rail.
std::shared_ptr<HeldLink> feed_of(std::size_t count) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = talvo::main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.theme = 0;
  link->records.setup_status = "complete";
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (std::size_t i = 0; i < count; ++i) {
    talvo::history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = i % 50 == 49 ? "Move the rail spacing to the grid, entry " + std::to_string(i)
                          : "Lunch with the design team about the proofs, entry " + std::to_string(i);
    e.scope = "acct";
    e.timestamp_ms = now - static_cast<std::int64_t>(i) * 72 * 60'000;
    link->records.saved.entries.push_back(std::move(e));
  }
  return link;
}

// One wheel notch and one frame; down the feed and back every 400 notches.
void BM_TranscriptsFrameScrolling(benchmark::State& state) {
  auto rt = talvo::main::main_window_runtime(MainWindow(feed_of(10'000)), false, talvo::main_window::kMainWidth,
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
  MainWindow w(feed_of(static_cast<std::size_t>(state.range(0))));
  const std::string typed = "rail spa";
  std::size_t at = 0;
  for (auto _ : state) {
    at = at % typed.size() + 1;
    w.transcripts.search_input = kelp::el::EditState::from_text(typed.substr(0, at));
    w.search_changed();
    benchmark::DoNotOptimize(w.transcripts.feed.size());
  }
}
BENCHMARK(BM_TranscriptsSearchPerKeystroke)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
