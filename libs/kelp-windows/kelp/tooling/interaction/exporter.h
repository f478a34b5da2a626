#pragma once
// The process's interaction telemetry: the switch that decides once whether
// it is on and where the collector listens (loopback only), and the thread
// "kelp-interactions" that takes finished records from a channel, gathers
// them for 100 ms and posts each batch as one OTLP/HTTP JSON request to
// POST /v1/traces. Sending never blocks the UI thread, and every failure on
// this road only loses data.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <netinet/in.h>
#include <sys/socket.h>

#include "json/value.h"
#include "kelp/tooling/interaction/records.h"

namespace kelp::tooling::interaction::exporter {

// A loopback collector: an IPv4 or IPv6 address and a port.
struct Endpoint {
  sockaddr_storage address{};
  socklen_t length = 0;
  // "127.0.0.1:4318", "[::1]:4318".
  std::string text;
  bool operator==(const Endpoint& o) const { return text == o.text; }
};

// "http://localhost:4318/v1/traces" gives 127.0.0.1:4318; another scheme, a
// name, a missing port or an address off the loopback gives none.
std::optional<Endpoint> parse_endpoint(std::string_view text);

// The switch's answer for these values of KELP_PERF and
// OTEL_EXPORTER_OTLP_ENDPOINT: the collector when on.
std::optional<Endpoint> decide(std::optional<std::string_view> kelp_perf, std::optional<std::string_view> endpoint,
                               bool strict);

// Decides from the environment (strict runs need KELP_PERF=1) and stores the answer.
bool configure(bool strict);
// The stored answer, deciding it first when nothing is stored yet.
bool enabled();
// The collector the switch stored (tests, tools).
std::optional<Endpoint> collector();

// Hands a message to the exporter, starting it on first use; dropped when
// there is no exporter.
void send(ExportMessage message);
// The end of a run: asks the running exporter to post everything sent
// before and waits up to `limit` for its answer (true when it came). With
// telemetry off, before the exporter started or after its thread ended,
// nothing is sent and nothing waits.
bool flush(std::chrono::milliseconds limit = std::chrono::seconds(1));

// The exporter thread's body: batches what `receiver` yields until it closes.
void run(base::Receiver<ExportMessage> receiver, Endpoint collector, json::Value resource);

// One HTTP request with `body` to the collector; the outcome is not reported.
void post(const Endpoint& collector, std::string_view body);

// Forgets the stored answer and the collector, and stops the exporter (tests).
void reset_for_tests();

}  // namespace kelp::tooling::interaction::exporter
