// A frame of the main window after one wheel step over each area that
// scrolls: the Settings page, the Words page's list of 200 words and, in a
// shorter window, the page itself, the Snippets list of 1,000 snippets, the
// search's results, the report dialog's body and the setup view's body. The
// wheel goes down two notches and back up two, so that every frame moves.
// Run on one core (taskset -c N) for the per-core figure.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "held_history.h"
#include "kelp/keys/gesture_entry.h"
#include "main/app/app_windows.h"
#include "main_window/main_window.h"
#include "main_window/views.h"

namespace {

using talvo::main_window::MainWindow;

// The wheel point has to lie over the area meant to scroll at this window height, so height, x and
// y are changed together. `show` runs on the window before the runtime takes it over.
struct Area {
  float height;  // of the window
  float x, y;    // where the wheel turns
  std::function<void(MainWindow&)> show;
};

// Numbered from 0, so no two words in a list are equal.
std::vector<std::string> spellings(int n) {
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) words.push_back("Spelling " + std::to_string(i));
  return words;
}

// Every call builds its own records, window and runtime, so no area inherits page or scroll state
// from another. The records are filled before the window is made from them, and `area.show` comes
// last so that it can override them, as the setup area does.
void time_wheel_frames(benchmark::State& state, const Area& area) {
  auto link = bench::held_history({.count = 40});
  // The part after the slash is the key the snippet cache is filled under below.
  link->records.service_identity = "client/acct";
  link->records.progress.status = talvo::main_window::SetupStatus::complete;  // else setup opens over the page
  link->records.snippet_service = true;
  link->records.snippets_connected = true;
  link->records.snippets_fetched = true;
  auto& cache = link->records.saved.snippet_cache["acct"].snippets;
  for (int i = 0; i < 1000; ++i) {
    // Adding i to a twelve-digit number keeps the last group of the id at twelve digits: i = 999
    // gives 100000000999.
    cache.push_back({"00000000-0000-4000-8000-" + std::to_string(100000000000 + i), "phrase " + std::to_string(i),
                     "The text of snippet " + std::to_string(i) + "\nwith a second line"});
  }
  MainWindow w(link);
  area.show(w);
  // The window is moved into the runtime here, so anything `show` changes must be done before this
  // line.
  auto rt = talvo::main::main_window_runtime(std::move(w), false, talvo::main_window::kMainWidth, area.height, 1);
  // Two frames run ahead of the timed loop, which keeps the first build of the window out of the
  // figures.
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);
  int step = 0;
  for (auto _ : state) {
    // Steps 0 and 1 give -40, steps 2 and 3 give +40, and step 4 starts over. The sum is back at
    // zero after four frames, so a long run doesn't come to rest against one end.
    const float dy = (step++ / 2) % 2 == 0 ? -40.0f : 40.0f;
    // Queued before the frame, so each timed pass covers one notch and the frame that handles it.
    kelp::gesture::queue_wheel(*rt, {.dy = dy, .x = area.x, .y = area.y, .precise = true});
    rt->frame(0.016, 0.016);
  }
}

void BM_WheelFrame(benchmark::State& state, const Area& area) { time_wheel_frames(state, area); }

const Area kSettings{800, 700, 500, [](MainWindow& w) { w.page = talvo::main_window::kPageSettings; }};
const Area kWordsList{800, 700, 500, [](MainWindow& w) {
                        w.page = talvo::main_window::kPageWords;
                        w.words.words = spellings(200);
                        w.words.revision = 1;
                      }};
// Same words as the list case; the lower window and the wheel point near the top are what turn the
// page instead of the list.
const Area kWordsPage{640, 700, 60, [](MainWindow& w) {
                        w.page = talvo::main_window::kPageWords;
                        w.words.words = spellings(200);
                        w.words.revision = 1;
                      }};
// Needs no content of its own, since the 1,000 snippets are filled in for every area.
const Area kSnippetsList{800, 330, 400, [](MainWindow& w) { w.page = talvo::main_window::kPageSnippets; }};
const Area kPalette{800, 590, 400, [](MainWindow& w) {
                      w.words.words = spellings(200);
                      w.words.revision = 1;
                      // Must come before the next line, which writes the query through
                      // `w.palette`.
                      w.toggle_palette();
                      *w.palette = kelp::el::EditState::from_text("s");
                    }};
const Area kReport{800, 590, 560, [](MainWindow& w) {
                     w.open_report("t0");
                     std::string meant;
                     // word0 to word109 with their spaces make 770 characters, enough text to
                     // lengthen the dialog's body.
                     for (int i = 0; i < 110; ++i) meant += "word" + std::to_string(i) + " ";
                     w.reports.report_text = kelp::el::EditState::from_text(meant);
                   }};
const Area kSetup{800, 300, 400, [](MainWindow& w) {
                    // A reference cast throws if the link is of another type, so a changed fixture
                    // stops the run here.
                    auto& link = dynamic_cast<talvo::main_window::HeldLink&>(*w.link);
                    std::string practice;
                    for (int i = 0; i < 60; ++i) practice += "This is sentence number " + std::to_string(i) + ". ";
                    // Replaces the complete status set for the other areas.
                    link.records.progress = {.status = talvo::main_window::SetupStatus::later,
                                             .step = talvo::main_window::SetupStep::try_it};
                    link.facts.setup = talvo::main_window::SetupFacts{
                        .practice = {talvo::main_window::PracticeStage::Done, false, 0, practice},
                        .shortcut_used = true,
                        .step = talvo::main_window::SetupStep::try_it};
                    // `facts.setup` was given its value just above, so it can be dereferenced
                    // here.
                    link.facts.setup->part_flags = {0, 0, 0};
                    // Progress and facts are in place before setup is opened and synced.
                    w.open_setup();
                    w.sync();
                  }};

BENCHMARK_CAPTURE(BM_WheelFrame, settings_page, kSettings)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, words_list, kWordsList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, words_page, kWordsPage)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, snippets_list, kSnippetsList)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, palette_results, kPalette)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, report_body, kReport)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WheelFrame, setup_body, kSetup)->Unit(benchmark::kMicrosecond);

}  // namespace
