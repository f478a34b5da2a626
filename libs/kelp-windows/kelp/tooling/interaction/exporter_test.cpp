/*
 * Drives the exporter from its pure parts outward: address parsing and the switch are checked as
 * tables, the stored answer through environment variables, and the batching loop over a real
 * loopback connection. The thread fixture runs the loop on a thread of its own, feeds it through a
 * channel and uses a flush message as the barrier before it looks at what the collector received.
 * Tests that touch the process-wide answer reset it before and after, since it would otherwise
 * carry over to the next test.
 */
#include "kelp/tooling/interaction/exporter.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/testing/scoped_env.h"
#include "kelp/tooling/interaction/otlp_json.h"
#include "kelp/tooling/testing/loopback_collector.h"

namespace kelp::tooling::interaction::exporter {
namespace {

using namespace std::chrono_literals;
using S = std::optional<std::string_view>;

TEST(TelemetryEndpoint, OnlyPlainHttpLoopbackAddressesAreAccepted) {
  struct Case {
    const char* text;
    std::optional<std::string> collector;
  };
  const std::vector<Case> cases{
      {"http://localhost:4318", "127.0.0.1:4318"},
      {"http://localhost:4318/v1/traces", "127.0.0.1:4318"},
      {"  127.8.9.10:4000 ", "127.8.9.10:4000"},
      {"[::1]:4318", "[::1]:4318"},
      {"https://localhost:4318", std::nullopt},
      {"http://10.0.0.5:4318", std::nullopt},
      {"collector:4318", std::nullopt},
      {"localhost", std::nullopt},
      {"http://[::2]:4318", std::nullopt},
      {"127.0.0.1:99999", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_endpoint(c.text);
    EXPECT_EQ(parsed ? std::optional<std::string>(parsed->text) : std::nullopt, c.collector) << c.text;
  }
}

TEST(TelemetrySwitch, KelpPerfThenTheEndpoint) {
  struct Case {
    S perf, endpoint;
    bool strict;
    std::optional<std::string> collector;
  };
  // "1", blanks around it ignored, turns telemetry on by itself, and an absent or refused endpoint
  // then falls back to the default collector. "0" wins over a good endpoint. Another value such as
  // "true" leaves the choice to the endpoint in a lenient run, while a strict run stays off, as
  // the "yes" row shows.
  const std::vector<Case> cases{
      {"1", std::nullopt, false, "127.0.0.1:27686"},
      {" 1\t", std::nullopt, true, "127.0.0.1:27686"},
      {"1", "http://localhost:4318", true, "127.0.0.1:4318"},
      {"1", "http://10.0.0.5:4318", false, "127.0.0.1:27686"},
      {"0", "http://localhost:4318", false, std::nullopt},
      {"true", "http://localhost:4318", false, "127.0.0.1:4318"},
      {"yes", "http://localhost:4318", true, std::nullopt},
      {"", std::nullopt, false, std::nullopt},
      {std::nullopt, "http://10.0.0.5:4318", false, std::nullopt},
      {std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto on = decide(c.perf, c.endpoint, c.strict);
    EXPECT_EQ(on ? std::optional<std::string>(on->text) : std::nullopt, c.collector)
        << c.perf.value_or("(unset)") << " / " << c.endpoint.value_or("(unset)") << (c.strict ? " strict" : "");
  }
}

TEST(TelemetrySwitch, ConfigureStoresTheFirstCollector) {
  reset_for_tests();
  {
    base::testing::ScopedEnv perf("KELP_PERF", "1");
    base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", std::nullopt);
    EXPECT_TRUE(configure(true));
    EXPECT_TRUE(enabled());
    ASSERT_TRUE(collector());
    EXPECT_EQ(collector()->text, "127.0.0.1:27686");
  }
  {
    // The endpoint alone is enough for the lenient call, so it answers true, but the collector
    // stored by the first block stays. The strict call finds no KELP_PERF and turns the stored
    // answer off, which enabled() then reports.
    base::testing::ScopedEnv perf("KELP_PERF", std::nullopt);
    base::testing::ScopedEnv endpoint("OTEL_EXPORTER_OTLP_ENDPOINT", "http://localhost:4318");
    EXPECT_TRUE(configure(false));
    EXPECT_EQ(collector()->text, "127.0.0.1:27686");  // set once
    EXPECT_FALSE(configure(true));
    EXPECT_FALSE(enabled());
  }
  reset_for_tests();
}

// Runs the exporter's loop against a live collector. The sender is optional so that TearDown can
// destroy it early: closing the channel is the way to end the loop.
class ExporterThread : public ::testing::Test {
 protected:
  void SetUp() override {
    auto [tx, rx] = base::channel<ExportMessage>();
    sender.emplace(std::move(tx));
    // The receiver and the address are moved into the closure, which must be mutable so that run
    // can take them over by move. The endpoint is dereferenced unchecked, so the collector has to
    // give an address that parse_endpoint accepts.
    thread = std::thread([rx = std::move(rx), to = *parse_endpoint(collector.endpoint())]() mutable {
      run(std::move(rx), std::move(to), resource_json());
    });
  }
  void TearDown() override {
    // This has to come before the join: run returns once the channel is closed, so joining with
    // the sender still alive would wait forever.
    sender.reset();
    thread.join();
  }
  // Sends a flush that carries its own reply channel and waits for the one answer; false means
  // none came within the limit. Messages sent earlier on the same channel are taken before the
  // flush, so a true result covers them too.
  bool flushed(std::chrono::milliseconds limit = 5s) {
    auto [tx, rx] = base::bounded_channel<std::monostate>(1);
    sender->send(FlushMessage{std::move(tx)});
    return rx.recv_for(limit).has_value();
  }

  fixtures::LoopbackCollector collector;
  std::optional<base::Sender<ExportMessage>> sender;
  std::thread thread;
};

TEST_F(ExporterThread, ABatchIsOnePostToTheCollector) {
  const Instant t0 = std::chrono::steady_clock::now();
  auto record = std::make_unique<InteractionRecord>();
  // The instants strictly increase, so no stage is empty: 1 ms queued, 2 ms of update, 1 ms of
  // encoding and 8 ms until present. With two equal neighbours that child span would be left out
  // and the name check below would fail.
  record->input = t0;
  record->handle_start = t0 + 1ms;
  record->update_end = t0 + 3ms;
  record->encode_end = t0 + 4ms;
  record->present = t0 + 12ms;
  record->route = std::make_shared<const std::string>("main/settings");
  record->control = std::make_shared<const std::string>("toggle");
  record->action = "press";
  record->nodes = 1234;
  sender->send(std::move(record));
  sender->send(RollupMessage{.entries = {RollupEntry{.route = "r", .control = "c", .action = "a", .count = 3}},
                             .start = t0,
                             .end = t0 + 60s});
  ASSERT_TRUE(flushed());
  ASSERT_TRUE(collector.wait_for(1));
  const auto requests = collector.requests();
  // Two messages went in, an interaction and a rollup, and they have to share a single request.
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0].head;
  EXPECT_TRUE(head.starts_with("POST /v1/traces HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(collector.port()) + "\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  // The announced length is compared with the body that really arrived, so a wrong count shows up
  // here.
  EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(requests[0].body.size()) + "\r\n"), std::string::npos);
  EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos);
  const std::string& body = requests[0].body;
  EXPECT_TRUE(body.starts_with("{\"resourceSpans\":[{\"resource\":{\"attributes\":[")) << body.substr(0, 80);
  EXPECT_NE(body.find("\"scope\":{\"name\":\"kelp.interaction\"}"), std::string::npos);
  EXPECT_NE(body.find("{\"key\":\"kelp.nodes\",\"value\":{\"intValue\":\"1234\"}}"), std::string::npos);
  for (const char* name : {"\"ui.interaction\"", "\"queue_wait\"", "\"update\"", "\"encode\"", "\"present_wait\"",
                           "\"ui.rollup\""}) {
    EXPECT_NE(body.find(std::string("\"name\":") + name), std::string::npos) << name;
  }
}

// With no spans gathered there is nothing to post, yet the flush must still be answered, or the
// end of a run would wait out its limit. The second flush shows that the loop goes on after the
// first.
TEST_F(ExporterThread, AFlushAloneSendsNothingAndIsAnswered) {
  ASSERT_TRUE(flushed());
  ASSERT_TRUE(flushed());
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(collector.requests().empty());
}

TEST(ExporterPost, NoCollectorListeningLosesTheBatchQuietly) {
  // The address comes from a collector that is destroyed at the end of the block, so it is well
  // formed but its listener is gone. The call must come back in under a second and without an
  // exception.
  std::optional<Endpoint> nobody;
  {
    fixtures::LoopbackCollector gone;
    nobody = parse_endpoint(gone.endpoint());
  }
  ASSERT_TRUE(nobody);
  const auto before = std::chrono::steady_clock::now();
  post(*nobody, "{}");
  EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

}  // namespace
}  // namespace kelp::tooling::interaction::exporter
