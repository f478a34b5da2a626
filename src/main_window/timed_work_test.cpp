// What the main window's tick has to run for without an event: the states
// that keep the tick going, those that set a timer, and that tick ending them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

using namespace std::chrono_literals;

// Each case gets a fresh window over a fresh link, so its setter alone makes the difference. The
// comparison covers both fields of TimedWork: a case that expects a due time also proves that
// nothing ticks.
TEST(MainWindowTimedWork, PlaybackTicksAndFeedbackConfirmationAndRefreshSetTimers) {
  // Ten seconds ahead, so no deadline can pass while the table runs.
  const Instant t = MonoClock::now() + 10s;
  struct Case {
    const char* name;
    std::function<void(MainWindow&)> set;
    TimedWork expected;
  };
  const Case cases[] = {
      {"nothing shown", [](MainWindow&) {}, {}},
      {"a report's recording plays",
       [](MainWindow& w) {
         w.reports.playback = sounds::RecordingPlayback{
             .id = "a", .started = MonoClock::now(), .duration = 60s, .stop = std::make_shared<std::atomic<bool>>()};
       },
       {.ticking = true}},
      {"copy feedback", [t](MainWindow& w) { w.transcripts.copy_feedback = CopyFeedback{.until = t}; }, {.due = t}},
      {"a report's confirmation",
       [t](MainWindow& w) { w.reports.confirmation = ReportConfirmation{.id = "a", .until = t}; },
       {.due = t}},
      {"the earlier of two",
       [t](MainWindow& w) {
         // Both jobs are pending, at t and t - 5s; one timer must serve both, so the nearer one
         // wins.
         w.reports.confirmation = ReportConfirmation{.id = "a", .until = t};
         w.transcripts.copy_feedback = CopyFeedback{.until = t - 5s};
       },
       {.due = t - 5s}},
      {"the shown Words page refreshes",
       [t](MainWindow& w) {
         w.page = kPageWords;
         w.words.active = true;
         w.words.refresh_at = t;
       },
       {.due = t}},
      {"a Words page whose request runs waits for its answer",
       [t](MainWindow& w) {
         w.page = kPageWords;
         w.words.active = true;
         w.words.refresh_at = t;
         // The request in flight outweighs refresh_at: the page is shown and active just as in the
         // case before, yet no timer is set.
         w.words.in_flight = DictionaryRequest{};
       },
       {}},
      {"a Words page left behind refreshes when shown again",
       [t](MainWindow& w) {
         w.words.active = false;
         w.words.refresh_at = t;
       },
       {}},
  };
  for (const Case& k : cases) {
    MainWindow w(std::make_shared<HeldLink>());
    k.set(w);
    EXPECT_EQ(w.timed_work(), k.expected) << k.name;
  }
}

TEST(MainWindowTimedWork, TheTickThatFindsTheFeedbackOverEndsItsTimer) {
  auto link = std::make_shared<HeldLink>();
  MainWindow w(link);
  // Without an id the version text is copied, which needs neither an account nor a transcript, so
  // a bare link will do.
  w.copy_transcript(std::nullopt);
  ASSERT_EQ(link->copied.size(), 1u);
  ASSERT_TRUE(w.transcripts.copy_feedback);
  const Instant until = w.transcripts.copy_feedback->until;
  EXPECT_EQ(w.timed_work(), TimedWork{.due = until}) << "the copy sets the timer";
  w.tick();
  EXPECT_EQ(w.timed_work(), TimedWork{.due = until}) << "a tick before it keeps it";
  // Pulling the deadline back to the present replaces a two-second wait. A monotonic clock never
  // steps back, so a later reading cannot fall before it.
  w.transcripts.copy_feedback->until = MonoClock::now();
  EXPECT_TRUE(w.tick()) << "the feedback goes";
  EXPECT_EQ(w.timed_work(), TimedWork{}) << "and nothing is timed after it";
}

}  // namespace
}  // namespace talvo::main_window
