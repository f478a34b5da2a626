/*
 * Exercises the log from both ends: the tests hold the receiver of a small channel and look at
 * what submit and poll put in it, or start the real writer thread and look for it among the
 * process's threads. Account scopes are derived from environment variables, which the fixture sets
 * and several tests then change. The attempt timings are checked with instants placed around a
 * release in the past.
 */
#include "latency/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/testing/data_home.h"
#include "latency/account_scope.h"
#include "latency/attempt.h"
#include "latency/testing/latency_fixtures.h"

namespace talvo::latency {
namespace {

using testing::kNow;
using testing::sample_at;

// Environment of a signed-in service for account_scope.
class LatencyLogTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, which matters because some tests unset or overwrite
  // these variables and the environment is shared by the whole process.
  void SetUp() override {
    ::setenv("TALVO_API_URL", "https://api.example.test/", 1);
    ::setenv("TALVO_CLERK_ISSUER", "https://issuer.example.test", 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", "client-1", 1);
  }
};

TEST_F(LatencyLogTest, AccountScope) {
  // Digests computed independently (Python's hashlib) over the NUL-separated fields.
  EXPECT_EQ(account_scope("user_42"), "01f867c5103dbea4eb4dd1dde5601b3002bce4f5e5031668d343efdd0acd4c07");
  EXPECT_EQ(account_scope(std::nullopt), std::nullopt);
  ::unsetenv("TALVO_CLERK_ISSUER");
  ::unsetenv("TALVO_CLERK_CLIENT_ID");
  ::setenv("TALVO_API_URL", "https://api.example.test///", 1);
  // Three trailing slashes on the origin, with neither issuer nor client id set, still give a
  // scope; those two are optional.
  EXPECT_EQ(account_scope("user_42"), "fc156a46dfe4a5d7125b6e968eb988354c289ffb7691dc86ab2d5a58ed61b9d4");
  ::unsetenv("TALVO_API_URL");
  // Without an origin there is no service to name, so even a known account has no scope.
  EXPECT_EQ(account_scope("user_42"), std::nullopt);
}

// Which settings tell two scopes apart: text that is not UTF-8 counts as unset.
TEST_F(LatencyLogTest, AccountScopeTellsServicesAndClientsApart) {
  // The reference scope from the fixture's settings, which the cases below are compared with.
  const std::string base = *account_scope("user_42");
  struct Case {
    const char* name;
    const char* variable;
    const char* value;
    bool same;
  };
  const Case cases[] = {
      {"another client id", "TALVO_CLERK_CLIENT_ID", "client-2", false},
      {"the origin's trailing slash dropped", "TALVO_API_URL", "https://api.example.test", true},
      {"another origin", "TALVO_API_URL", "https://api2.example.test/", false},
  };
  for (const Case& c : cases) {
    const char* before = std::getenv(c.variable);
    // Copied into a string because the following setenv may invalidate the pointer getenv
    // returned.
    const std::string kept = before != nullptr ? before : "";
    ::setenv(c.variable, c.value, 1);
    EXPECT_EQ(account_scope("user_42") == base, c.same) << c.name;
    ::setenv(c.variable, kept.c_str(), 1);
  }
  // Unset, empty and not UTF-8 are the same issuer: none.
  ::unsetenv("TALVO_CLERK_ISSUER");
  const std::optional<std::string> no_issuer = account_scope("user_42");
  ASSERT_TRUE(no_issuer);
  // A missing issuer still gives a scope, but a different one from that of the configured issuer.
  EXPECT_NE(*no_issuer, base);
  ::setenv("TALVO_CLERK_ISSUER", "", 1);
  EXPECT_EQ(account_scope("user_42"), no_issuer);
  ::setenv("TALVO_CLERK_ISSUER", "https://issuer.\xfe", 1);
  EXPECT_EQ(account_scope("user_42"), no_issuer);
  ::unsetenv("TALVO_CLERK_CLIENT_ID");
  // The issuer is still the invalid text set above, so this scope has neither issuer nor client
  // id.
  const std::optional<std::string> no_client = account_scope("user_42");
  ::setenv("TALVO_CLERK_CLIENT_ID", "client-\xff", 1);
  EXPECT_EQ(account_scope("user_42"), no_client);
  // An origin that is not UTF-8 names no service: no scope.
  ::setenv("TALVO_API_URL", "https://\xc3(", 1);
  EXPECT_EQ(account_scope("user_42"), std::nullopt);
}

// Looks through the names Linux lists for this process's threads; the kernel ends each comm file
// with a newline, hence the one in the comparison.
bool writer_thread_runs() {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    if (std::string(std::istreambuf_iterator<char>(comm), {}) == "talvo-latency\n") return true;
  }
  return false;
}

TEST_F(LatencyLogTest, TheWriterThreadEndsWithTheLogAndIsWaitedFor) {
  // Declared outside the inner block so that it outlives the log and its writer thread.
  const base::testing::DataHome home;
  {
    LatencyLog log = start_latency_writer();
    EXPECT_TRUE(writer_thread_runs());
    // Moving carries both the sender and the thread handle along, so the channel stays open and
    // the writer keeps running.
    LatencyLog moved = std::move(log);  // the app hands the log to its controller
    EXPECT_TRUE(writer_thread_runs());
  }
  // Leaving the block destroyed the log, whose destructor closes the channel and then joins, so no
  // waiting or retrying is needed before this check.
  EXPECT_FALSE(writer_thread_runs()) << "the writer outlived its log";
}

// Takes what is queued right now: a zero timeout ends the loop at the first empty read, whether
// the channel is still open or closed.
std::vector<LatencyCommand> drain(base::Receiver<LatencyCommand>& receiver) {
  std::vector<LatencyCommand> out;
  while (auto c = receiver.recv_for(std::chrono::milliseconds(0))) out.push_back(std::move(*c));
  return out;
}

TEST_F(LatencyLogTest, SubmitQueuesOnlyValidSamplesOfASignedInAccount) {
  auto [sender, receiver] = base::bounded_channel<LatencyCommand>(kLatencyQueue);
  LatencyLog log(std::move(sender));
  Sample invalid = sample_at(kNow);
  // One millisecond over the seven days validation allows, so this sample is refused although the
  // account is known; the next one is valid but has no account.
  invalid.attempt_ms = 604800001;
  log.submit(invalid, "user_42");
  log.submit(sample_at(kNow), std::nullopt);
  EXPECT_TRUE(drain(receiver).empty());

  const Sample good = sample_at(kNow);
  log.submit(good, "user_42");
  auto queued = drain(receiver);
  ASSERT_EQ(queued.size(), 1u);
  const auto& store = std::get<StoreCommand>(queued[0]);
  EXPECT_EQ(store.scope, account_scope("user_42"));
  EXPECT_EQ(*store.sample, good);
}

TEST_F(LatencyLogTest, FullQueueDropsWithOneLineAndNeverWaits) {
  auto [sender, receiver] = base::bounded_channel<LatencyCommand>(kLatencyQueue);
  LatencyLog log(std::move(sender));
  ::testing::internal::CaptureStderr();
  // Sends 129 samples into 128 places with nobody receiving, so just the last one is refused and
  // prints the line.
  for (std::size_t i = 0; i < kLatencyQueue + 1; ++i) log.submit(sample_at(kNow), "user_42");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Latency queue is full; one diagnostic sample was dropped.\n");
  EXPECT_EQ(drain(receiver).size(), kLatencyQueue);
}

TEST_F(LatencyLogTest, PollSendsATargetOnlyWhenTheScopeChanges) {
  // A single place lets one queued sample block a target further down.
  auto [sender, receiver] = base::bounded_channel<LatencyCommand>(1);
  LatencyLog log(std::move(sender));
  auto service = std::make_shared<testing::RecordingService>();
  const std::string a(64, 'a'), b(64, 'b');

  log.poll(std::nullopt, service, std::nullopt);  // no target at start is no change
  EXPECT_TRUE(drain(receiver).empty());
  log.poll(a, service, "user_1");
  // Another service and account under the same scope queue nothing; the checks below find the
  // first service and "user_1".
  log.poll(a, std::make_shared<testing::RecordingService>(), "user_9");  // same scope: nothing
  auto queued = drain(receiver);
  ASSERT_EQ(queued.size(), 1u);
  const auto& target = std::get<TargetCommand>(queued[0]);
  ASSERT_TRUE(target.target);
  EXPECT_EQ(target.target->scope, a);
  EXPECT_EQ(target.target->service, service);
  EXPECT_EQ(target.account_id, "user_1");

  // A full queue leaves the scope unsent, so the next frame tries again.
  log.submit(sample_at(kNow), "user_42");
  // The sample submitted above holds the only place, so this target is refused and the remembered
  // scope stays at `a`.
  log.poll(b, service, "user_2");
  // The one command here is that sample; draining it makes room for the second poll.
  ASSERT_EQ(drain(receiver).size(), 1u);
  log.poll(b, service, "user_2");
  queued = drain(receiver);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(std::get<TargetCommand>(queued[0]).target->scope, b);
  // A scope without a service counts as no target, which differs from `b`, so a command with an
  // empty target is sent to tell the writer to stop using the old one.
  log.poll(b, nullptr, "user_2");  // signed out of the service: no target
  queued = drain(receiver);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_FALSE(std::get<TargetCommand>(queued[0]).target);
}

TEST(LatencyAttemptTest, TimingsFromTheRelease) {
  // Released 500 ms ago and started 2000 ms before that, so the attempt has lasted at least 2500
  // ms when it is made.
  const auto released = MonoClock::now() - std::chrono::milliseconds(500);
  const auto started = released - std::chrono::milliseconds(2000);
  const LatencyAttempt ok = LatencyAttempt::make("6fa459ea-ee8a-4ca4-894e-db77e160355e", 1, UploadMode::streaming,
                                                 true, released, started);
  EXPECT_EQ(ok.sample.outcome, Outcome::transcribed);
  // A lower bound, since the clock moves on between taking the release instant and making the
  // attempt.
  EXPECT_GE(*ok.sample.release_to_result_ms, 500u);
  EXPECT_GE(ok.sample.attempt_ms, 2500u);
  EXPECT_FALSE(ok.sample.release_to_failure_ms);
  EXPECT_EQ(ok.sample.attempt_id.size(), 36u);
  EXPECT_TRUE(ok.sample.validate());

  const auto result_ms = *ok.sample.release_to_result_ms;
  // The paste is placed 40 ms after the measured result, so the expected gap is exactly 40 however
  // long the test took.
  const Sample pasted = LatencyLog::record_paste(ok, Outcome::pasted, released + std::chrono::milliseconds(result_ms + 40));
  EXPECT_EQ(pasted.release_to_paste_ms, result_ms + 40);
  EXPECT_EQ(pasted.result_to_paste_ms, 40u);
  EXPECT_TRUE(pasted.validate());
  // A paste instant before the result counts as no time at all.
  EXPECT_EQ(LatencyLog::record_paste(ok, Outcome::pasted, released - std::chrono::seconds(1)).result_to_paste_ms, 0u);

  const LatencyAttempt failed =
      LatencyAttempt::make("6fa459ea-ee8a-4ca4-894e-db77e160355e", 0, UploadMode::file, false, released, started);
  EXPECT_EQ(failed.sample.outcome, Outcome::transcription_failed);
  EXPECT_TRUE(failed.sample.release_to_failure_ms);
  EXPECT_FALSE(failed.sample.release_to_result_ms);
  // A failed attempt has no result time, so recording it as pasted must end the process with this
  // message.
  EXPECT_DEATH(LatencyLog::record_paste(failed, Outcome::pasted, released), "successful transcript");

  // Sealed 30 ms after the release, with no upload end, which has to stay absent and not become 0.
  const LatencyAttempt streamed =
      LatencyLog::record_stream(ok, 48000, released + std::chrono::milliseconds(30), 9600, std::nullopt);
  EXPECT_EQ(streamed.sample.sample_rate, 48000u);
  EXPECT_EQ(streamed.sample.release_to_sealed_ms, 30u);
  EXPECT_EQ(streamed.sample.backlog_bytes_at_release, 9600u);
  EXPECT_FALSE(streamed.sample.release_to_upload_end_ms);
  EXPECT_EQ(elapsed_ms(released, released - std::chrono::seconds(1)), 0u);
}

}  // namespace
}  // namespace talvo::latency
