/*
 * Drives paste_next against real windows on an X server and checks both the outcome it returns and
 * what stays in the queue. The jobs are built by small helpers, and the signed-in account and the
 * phase are passed in on each call. The tests cover the phase gate, the dropping of other
 * accounts' jobs, a failure held during Writing, and retries while a key is down. The last test
 * checks the timing arithmetic alone and needs no window.
 */
#include "paste/paste_queue.h"

#include <gtest/gtest.h>

#include "latency/log.h"
#include "paste/errors/paste_errors.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::paste {
namespace {

using fixtures::PasteTarget;
using namespace std::chrono_literals;

using latency::Outcome;

// A transcribed attempt released at `released`, its result `to_result` ms later.
latency::LatencyAttempt attempt(std::chrono::steady_clock::time_point released, std::uint64_t to_result) {
  latency::LatencyAttempt a;
  a.sample.outcome = Outcome::transcribed;
  a.sample.release_to_result_ms = to_result;
  a.released_at = released;
  return a;
}

// The failure starts out empty, as for a job not attempted yet. Without a sample the outcome
// carries none either.
PasteJob job(std::string text, std::optional<std::string> account, std::uint32_t target,
             std::optional<latency::LatencyAttempt> sample = std::nullopt) {
  return PasteJob{std::move(sample), std::move(text), std::move(account), std::nullopt, target};
}

// Front first, so a comparison checks the order of the waiting jobs as well as which ones are
// left.
std::vector<std::string> texts(const PasteQueue& queue) {
  std::vector<std::string> out;
  for (const PasteJob& j : queue) out.push_back(j.text);
  return out;
}

using PasteQueueTest = fixtures::XServerTest;

TEST_F(PasteQueueTest, PhaseGateKeepsJobsWaiting) {
  PasteTarget target;
  // Each closed phase gets its own queue. The gate returns before the queue is looked at, so the
  // job must survive even though its account matches.
  for (PastePhase closed : {PastePhase::recording, PastePhase::failed, PastePhase::not_pasted}) {
    PasteQueue queue;
    queue.push_back(job("first", "acct", target.window()));
    EXPECT_FALSE(paste_next(queue, "acct", closed, false));
    EXPECT_EQ(texts(queue), std::vector<std::string>{"first"});
  }
  // The window would count a keystroke here if a closed phase had let an attempt through.
  EXPECT_EQ(target.ctrl_v_count(), 0);

  PasteQueue queue;
  queue.push_back(job("first", "acct", target.window()));
  queue.push_back(job("second", "acct", target.window()));
  // An open phase takes one job for each call: "first" is pasted and "second" stays for the next
  // call.
  auto outcome = paste_next(queue, "acct", PastePhase::not_pasted_copied, false);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->error) << outcome->error->full();
  EXPECT_EQ(outcome->text, "first");
  // The read is awaited before received() is compared, since the window takes the text in its own
  // time.
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "first");
  EXPECT_EQ(texts(queue), std::vector<std::string>{"second"});
}

TEST_F(PasteQueueTest, JobsOfOtherAccountsAreDropped) {
  struct Case {
    std::optional<std::string> signed_in;
    std::vector<std::optional<std::string>> accounts;  // front first
    std::optional<std::string> chosen;                 // the text of the job that was attempted
    std::size_t left;
  };
  // In the first row job 0 belongs to A and is dropped, job 1 is attempted and fails, and job 2 is
  // left. In the fourth nobody is signed in: job 0 goes, the ownerless job 1 is attempted, and the
  // last A stays because dropping stops at the first match.
  const Case cases[] = {
      {"B", {"A", "B", "B"}, "1", 1},
      {"B", {std::nullopt, "A"}, std::nullopt, 0},
      {std::nullopt, {"A", "B"}, std::nullopt, 0},
      {std::nullopt, {"A", std::nullopt, "A"}, "1", 1},
      {"A", {"A"}, "0", 0},
  };
  for (const Case& c : cases) {
    PasteQueue queue;
    // Each text is the job's index, so the text in the outcome names the job that was attempted.
    for (std::size_t i = 0; i < c.accounts.size(); ++i) queue.push_back(job(std::to_string(i), c.accounts[i], 0));
    // Target 0 fails at once, which shows which job was attempted.
    auto outcome = paste_next(queue, c.signed_in, PastePhase::idle, false);
    // Asserted before the branch, so that c.chosen is known to hold a value where it is
    // dereferenced.
    ASSERT_EQ(outcome.has_value(), c.chosen.has_value());
    if (outcome) {
      EXPECT_EQ(outcome->text, *c.chosen);
      EXPECT_EQ(outcome->account, c.signed_in);
      ASSERT_TRUE(outcome->error);
      EXPECT_EQ(outcome->error->message(), "no X11 paste target; use Copy to copy the transcript");
    }
    EXPECT_EQ(queue.size(), c.left);
  }
}

TEST_F(PasteQueueTest, FailureWhileWritingIsHeldAndReportedOnce) {
  PasteTarget target;
  PasteTarget other;  // the focus moved away
  PasteQueue queue;
  queue.push_back(job("held", std::nullopt, target.window(), attempt(std::chrono::steady_clock::now(), 500)));
  // No outcome comes back during Writing, yet the attempt was made: the job stays in front with
  // its failure filled in.
  EXPECT_FALSE(paste_next(queue, std::nullopt, PastePhase::writing, false));
  ASSERT_EQ(queue.size(), 1u);
  ASSERT_TRUE(queue.front().failure);
  EXPECT_EQ(queue.front().failure->message(), "focus changed");

  // Back in focus: a held job is still never attempted again.
  target.activate();
  EXPECT_FALSE(paste_next(queue, std::nullopt, PastePhase::writing, false));
  // Leaving Writing releases the stored failure. The message is still "focus changed" although the
  // target has the focus again, so this is the old result and not a new attempt.
  auto outcome = paste_next(queue, std::nullopt, PastePhase::idle, false);
  ASSERT_TRUE(outcome);
  ASSERT_TRUE(outcome->error);
  EXPECT_EQ(outcome->error->message(), "focus changed");
  EXPECT_EQ(outcome->text, "held");
  ASSERT_TRUE(outcome->sample);
  EXPECT_EQ(outcome->sample->outcome, Outcome::paste_failed);
  // A failed paste has no delivery, so the timing stays unset rather than zero.
  EXPECT_FALSE(outcome->sample->release_to_paste_ms);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(target.ctrl_v_count(), 0);
  // The job left the queue with its outcome, so a second idle call has nothing to report.
  EXPECT_FALSE(paste_next(queue, std::nullopt, PastePhase::idle, false));
}

TEST_F(PasteQueueTest, BusyRetriesTheSameJobUntilItPastes) {
  PasteTarget target;
  PasteQueue queue;
  const auto released = std::chrono::steady_clock::now();
  queue.push_back(job("after the keys", "acct", target.window(), attempt(released, 100)));
  // A physical modifier held down makes the paste answer PasteBusy. The key state belongs to the X
  // server, so it lasts until the keyup below.
  ASSERT_EQ(fixtures::run_program({"xdotool", "keydown", "Control_L"}).status, 0);
  // Several busy answers in a row show that they neither use the job up nor turn into a failure.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(paste_next(queue, "acct", PastePhase::idle, true));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_FALSE(queue.front().failure) << "a busy answer is never recorded";
  }
  ASSERT_EQ(fixtures::run_program({"xdotool", "keyup", "Control_L"}).status, 0);
  // The same job now goes through, with its text and sample intact after the busy rounds.
  auto outcome = paste_next(queue, "acct", PastePhase::idle, true);
  ASSERT_TRUE(outcome);
  ASSERT_FALSE(outcome->error) << outcome->error->full();
  // Smart spacing never adds a space on this platform: the caret is unknown.
  ASSERT_TRUE(target.wait_for_read());
  EXPECT_EQ(target.received(), "after the keys");
  ASSERT_TRUE(outcome->sample);
  EXPECT_EQ(outcome->sample->outcome, Outcome::pasted);
  ASSERT_TRUE(outcome->sample->release_to_paste_ms);
  // Measured up to the target's read, which came before the call returned.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - released);
  const std::uint64_t to_paste = *outcome->sample->release_to_paste_ms;
  EXPECT_LE(to_paste, static_cast<std::uint64_t>(elapsed.count()));
  // With the result at 100 ms, a paste at 250 ms gives 150, and one at 80 ms would give 0.
  EXPECT_EQ(*outcome->sample->result_to_paste_ms, to_paste > 100 ? to_paste - 100 : 0);
}

TEST(RecordPaste, TimingsSaturateAtZero) {
  const auto released = std::chrono::steady_clock::now();
  struct Case {
    std::chrono::milliseconds delivered_after;
    std::uint64_t to_result, to_paste, result_to_paste;
  };
  // The rows give 1500 - 400 = 1100, then a delivery before the result, which stops at 0, and then
  // a delivery 5 ms before the release, where both timings are 0.
  const Case cases[] = {{1500ms, 400, 1500, 1100}, {300ms, 400, 300, 0}, {-5ms, 0, 0, 0}};
  for (const Case& c : cases) {
    const latency::Sample s =
        latency::LatencyLog::record_paste(attempt(released, c.to_result), Outcome::pasted, released + c.delivered_after);
    EXPECT_EQ(s.outcome, Outcome::pasted);
    EXPECT_EQ(s.release_to_paste_ms, c.to_paste);
    EXPECT_EQ(s.result_to_paste_ms, c.result_to_paste);
  }
}

}  // namespace
}  // namespace talvo::paste
