// The flush at the end of a run, through the process's own switch and
// exporter: with telemetry off or before the exporter started nothing is sent
// and nothing waits; a running exporter posts what it holds before it answers;
// one stuck on a collector that never replies holds the end for one second.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "base/testing/scoped_env.h"
#include "kelp/tooling/interaction/exporter.h"
#include "kelp/tooling/testing/loopback_collector.h"

namespace kelp::tooling::interaction::exporter {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::unique_ptr<InteractionRecord> one_interaction() {
  const Clock::time_point t0 = Clock::now();
  auto r = std::make_unique<InteractionRecord>();
  r->input = t0;
  r->handle_start = t0 + 1ms;
  r->update_end = t0 + 2ms;
  r->encode_end = t0 + 3ms;
  r->present = t0 + 4ms;
  r->route = std::make_shared<const std::string>("main");
  r->control = std::make_shared<const std::string>("button");
  r->action = "press";
  return r;
}

// A listener that takes connections into its backlog and never answers.
struct SilentCollector {
  SilentCollector() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 8);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    endpoint = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
  }
  ~SilentCollector() { ::close(fd); }
  int fd = -1;
  std::string endpoint;
};

TEST(TelemetryFlush, OffOrNotStartedSendsNothingAndDoesNotWait) {
  fixtures::LoopbackCollector collector;
  struct Case {
    const char* name;
    std::optional<std::string> perf;
  } cases[] = {{"telemetry off", "0"}, {"on, exporter never started", "1"}};
  for (const Case& c : cases) {
    reset_for_tests();
    base::testing::ScopedEnv perf("KELP_PERF", c.perf);
    base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", collector.endpoint());
    const Clock::time_point before = Clock::now();
    EXPECT_FALSE(flush()) << c.name;
    EXPECT_LT(Clock::now() - before, 100ms) << c.name;
  }
  reset_for_tests();
  EXPECT_FALSE(collector.wait_for(1, 200ms)) << "nothing reached the collector";
}

TEST(TelemetryFlush, ARunningExporterPostsItsBatchBeforeItAnswers) {
  fixtures::LoopbackCollector collector;
  reset_for_tests();
  base::testing::ScopedEnv perf("KELP_PERF", "1");
  base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", collector.endpoint());
  ASSERT_TRUE(configure(true));  // as a run starts
  send(one_interaction());
  ASSERT_TRUE(flush());
  // Posted before the answer, not after: the request is already there.
  EXPECT_EQ(collector.requests().size(), 1u);
  reset_for_tests();
}

TEST(TelemetryFlush, AnExporterThatDoesNotAnswerHoldsTheEndForOneSecond) {
  SilentCollector silent;
  reset_for_tests();
  base::testing::ScopedEnv perf("KELP_PERF", "1");
  base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", silent.endpoint);
  ASSERT_TRUE(configure(true));
  send(one_interaction());
  const Clock::time_point before = Clock::now();
  EXPECT_FALSE(flush());
  const Clock::duration waited = Clock::now() - before;
  EXPECT_GE(waited, 1s);
  EXPECT_LT(waited, 1900ms);
  reset_for_tests();
}

}  // namespace
}  // namespace kelp::tooling::interaction::exporter
