/*
 * Carries interaction, frame and rollup records from the callers of send to a collector on the
 * loopback interface, as JSON over HTTP. configure settles from two environment variables whether
 * telemetry is on and stores the endpoint; the first send then starts the exporter thread, whose
 * run loop turns queued messages into spans and posts them in batches. flush queues a message of
 * its own and waits, up to a limit, until the batch holding it has been handled. A post that fails
 * is dropped and not tried again.
 */
#include "kelp/tooling/interaction/exporter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/environment.h"
#include "base/owned_threads.h"
#include "base/utf8.h"
#include "kelp/tooling/interaction/otlp_json.h"

namespace kelp::tooling::interaction::exporter {
namespace {

using namespace std::chrono_literals;

enum class TelemetryState : std::uint8_t { Unknown = 0, Off = 1, On = 2 };

std::atomic<TelemetryState> state{TelemetryState::Unknown};

struct Collector {
  std::mutex lock;
  std::optional<Endpoint> endpoint;
};
Collector& stored_collector() {
  static Collector c;
  return c;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// A variable that isn't valid UTF-8 counts as unset.
std::optional<std::string_view> utf8_env(const char* name) {
  const auto value = base::environment_variable(name);
  if (!value || !base::is_valid_utf8(*value)) return std::nullopt;
  return value;
}

std::optional<std::uint16_t> port_of(std::string_view text) {
  // Five digits at most keep the value at or below 99999, so it can't overflow before the range
  // check; "65536" is refused there and "+80" at its first character.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// The exporter: its thread's owner and the process-wide sender, which goes
// first at exit so that the thread ends before it is joined.
struct Exporter {
  base::OwnedThreads threads{"kelp-interactions"};
  std::optional<base::Sender<ExportMessage>> sender;
};

struct ExporterSlot {
  std::mutex lock;
  // Set after the first attempt even when that gave no exporter, so a process without an endpoint
  // doesn't try again at each send.
  bool started = false;
  std::unique_ptr<Exporter> exporter;
};
ExporterSlot& slot() {
  static ExporterSlot s;
  return s;
}

// Sorts one message into the batch: records become spans, while a flush adds no span and leaves
// its reply channel to be answered after the post.
void append_spans(std::vector<json::Value>& spans, std::vector<base::Sender<std::monostate>>& replies,
                  ExportMessage message) {
  struct {
    std::vector<json::Value>& spans;
    std::vector<base::Sender<std::monostate>>& replies;
    void operator()(std::unique_ptr<InteractionRecord>& r) const {
      for (json::Value& s : interaction_span(*r)) spans.push_back(std::move(s));
    }
    void operator()(std::unique_ptr<FrameRecord>& r) const { spans.push_back(frame_span(*r)); }
    void operator()(RollupMessage& m) const {
      for (const RollupEntry& e : m.entries) spans.push_back(rollup_span(e, m.start, m.end));
    }
    void operator()(FlushMessage& f) const { replies.push_back(std::move(f.reply)); }
  } visit{spans, replies};
  std::visit(visit, message);
}

std::unique_ptr<Exporter> start() {
  const std::optional<Endpoint> endpoint = collector();
  if (!endpoint) return nullptr;
  auto exporter = std::make_unique<Exporter>();
  auto [tx, rx] = base::channel<ExportMessage>();
  json::Value resource = resource_json();
  auto receiver = std::make_shared<base::Receiver<ExportMessage>>(std::move(rx));
  exporter->threads.start([receiver, endpoint = *endpoint, resource = std::move(resource)]() mutable {
    run(std::move(*receiver), std::move(endpoint), std::move(resource));
  });
  exporter->sender = std::move(tx);
  return exporter;
}

// send may take only part of the bytes, so the view shrinks until it is empty. MSG_NOSIGNAL turns
// a closed peer into an error return instead of a SIGPIPE, which by default ends the process. An
// expired send timeout also gives false.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A connection within 250 ms, or -1.
int connect_within(const Endpoint& c, std::chrono::milliseconds limit) {
  const int fd = ::socket(c.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&c.address), c.length) != 0) {
    if (errno != EINPROGRESS) {
      ::close(fd);
      return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // Writability only says that the attempt has ended; SO_ERROR tells whether it succeeded. A
    // poll result of 0 is the timeout.
    if (::poll(&p, 1, static_cast<int>(limit.count())) != 1 ||
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
      ::close(fd);
      return -1;
    }
  }
  // Back to blocking, because the send and receive timeouts that post sets have no effect on a
  // non-blocking socket.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

void run(base::Receiver<ExportMessage> receiver, Endpoint collector, json::Value resource) {
  while (true) {
    std::optional<ExportMessage> first = receiver.recv();
    if (!first) return;
    // A batch gathers the records of several frames; a flush goes at once.
    if (!std::holds_alternative<FlushMessage>(*first)) std::this_thread::sleep_for(100ms);
    std::vector<json::Value> spans;
    std::vector<base::Sender<std::monostate>> replies;
    append_spans(spans, replies, std::move(*first));
    while (auto more = receiver.try_recv()) append_spans(spans, replies, std::move(*more));
    if (!spans.empty()) post(collector, request_json(resource, std::move(spans)));
    // Answered whether or not the post succeeded, so a flush learns that its batch was handled,
    // not that the collector accepted it.
    for (auto& reply : replies) reply.send(std::monostate{});
  }
}

std::optional<Endpoint> parse_endpoint(std::string_view text) {
  text = trimmed(text);
  if (text.size() >= 7 && text.substr(0, 7) == "http://") text.remove_prefix(7);
  text = text.substr(0, text.find('/'));
  std::string host_port(text);
  for (std::size_t at = host_port.find("localhost"); at != std::string::npos; at = host_port.find("localhost", at)) {
    host_port.replace(at, 9, "127.0.0.1");
  }
  Endpoint e;
  if (!host_port.empty() && host_port[0] == '[') {
    const std::size_t close = host_port.find(']');
    if (close == std::string::npos || close + 1 >= host_port.size() || host_port[close + 1] != ':') return std::nullopt;
    // For "[::1]:4318" close is 4, so the port starts at index 6 and the address is the 3
    // characters from index 1.
    const auto port = port_of(std::string_view(host_port).substr(close + 2));
    auto* six = reinterpret_cast<sockaddr_in6*>(&e.address);
    if (!port || ::inet_pton(AF_INET6, host_port.substr(1, close - 1).c_str(), &six->sin6_addr) != 1) return std::nullopt;
    if (!IN6_IS_ADDR_LOOPBACK(&six->sin6_addr)) return std::nullopt;
    six->sin6_family = AF_INET6;
    six->sin6_port = htons(*port);
    e.length = sizeof(sockaddr_in6);
    e.text = "[::1]:" + std::to_string(*port);
    return e;
  }
  const std::size_t colon = host_port.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const auto port = port_of(std::string_view(host_port).substr(colon + 1));
  auto* four = reinterpret_cast<sockaddr_in*>(&e.address);
  const std::string host = host_port.substr(0, colon);
  if (!port || ::inet_pton(AF_INET, host.c_str(), &four->sin_addr) != 1) return std::nullopt;
  if ((ntohl(four->sin_addr.s_addr) >> 24) != 127) return std::nullopt;
  four->sin_family = AF_INET;
  four->sin_port = htons(*port);
  e.length = sizeof(sockaddr_in);
  char written[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &four->sin_addr, written, sizeof written);
  e.text = std::string(written) + ":" + std::to_string(*port);
  return e;
}

// KELP_PERF outranks the endpoint: 0 turns telemetry off even with a valid endpoint, and 1 turns
// it on even under strict, with the local default when the endpoint is unset or refused. Any other
// value counts as unset; then a usable endpoint is enough, unless strict is set.
std::optional<Endpoint> decide(std::optional<std::string_view> kelp_perf, std::optional<std::string_view> endpoint,
                               bool strict) {
  const std::optional<Endpoint> parsed = endpoint ? parse_endpoint(*endpoint) : std::nullopt;
  const std::string_view perf = kelp_perf ? trimmed(*kelp_perf) : std::string_view();
  if (kelp_perf && perf == "0") return std::nullopt;
  if (kelp_perf && perf == "1") return parsed ? parsed : parse_endpoint("127.0.0.1:27686");
  if (strict) return std::nullopt;
  return parsed;
}

bool configure(bool strict) {
  const std::optional<Endpoint> on = decide(utf8_env("KELP_PERF"), utf8_env("OTEL_EXPORTER_OTLP_ENDPOINT"), strict);
  if (!on) {
    state.store(TelemetryState::Off);
    return false;
  }
  {
    std::lock_guard guard(stored_collector().lock);
    if (!stored_collector().endpoint) stored_collector().endpoint = on;
  }
  // Stored after the endpoint, so that a thread that sees On also finds a collector.
  state.store(TelemetryState::On);
  return true;
}

bool enabled() {
  switch (state.load()) {
    case TelemetryState::On: return true;
    case TelemetryState::Off: return false;
    case TelemetryState::Unknown: break;
  }
  return configure(false);
}

std::optional<Endpoint> collector() {
  std::lock_guard guard(stored_collector().lock);
  return stored_collector().endpoint;
}

// The lock covers the start, so concurrent first senders create one thread between them. An
// endpoint has to be configured before the first call; otherwise the null exporter is kept and
// this and later messages are dropped.
void send(ExportMessage message) {
  ExporterSlot& s = slot();
  std::lock_guard guard(s.lock);
  if (!s.started) {
    s.exporter = start();
    s.started = true;
  }
  if (s.exporter == nullptr || !s.exporter->sender) return;
  s.exporter->sender->send(std::move(message));
}

bool flush(std::chrono::milliseconds limit) {
  if (!enabled()) return false;
  auto [tx, rx] = base::bounded_channel<std::monostate>(1);
  {
    // Only a running exporter is asked: a flush never starts one, and one
    // whose thread has ended no longer receives.
    ExporterSlot& s = slot();
    // Held only while the message is queued; the wait below happens without it, so other threads
    // can go on sending.
    std::lock_guard guard(s.lock);
    if (!s.started || s.exporter == nullptr || !s.exporter->sender) return false;
    if (!s.exporter->sender->send(FlushMessage{std::move(tx)})) return false;
  }
  return rx.recv_for(limit).has_value();
}

void post(const Endpoint& c, std::string_view body) {
  const int fd = connect_within(c, 250ms);
  if (fd < 0) return;
  // The limit applies to each blocking send or receive call, not to the whole exchange.
  const timeval two{.tv_sec = 2, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &two, sizeof two);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &two, sizeof two);
  const std::string head = "POST /v1/traces HTTP/1.1\r\nHost: " + c.text +
                           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n";
  if (write_all(fd, head) && write_all(fd, body)) {
    char reply[256];
    ssize_t n = 0;
    do {
      n = ::recv(fd, reply, sizeof reply, 0);
    } while (n < 0 && errno == EINTR);
  }
  ::close(fd);
}

void reset_for_tests() {
  {
    // The exporter's sender goes first: its thread ends and is joined.
    ExporterSlot& s = slot();
    std::lock_guard guard(s.lock);
    if (s.exporter) s.exporter->sender.reset();
    s.exporter.reset();
    s.started = false;
  }
  // With the state Unknown and the endpoint cleared, the next enabled or configure reads the
  // environment again and may settle on another collector.
  state.store(TelemetryState::Unknown);
  std::lock_guard guard(stored_collector().lock);
  stored_collector().endpoint.reset();
}

}  // namespace kelp::tooling::interaction::exporter
