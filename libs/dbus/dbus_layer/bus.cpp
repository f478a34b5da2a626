/*
 * Connects an sdbus-c++ connection to the reactor and offers method calls, signal subscriptions
 * and name lookups on it. A caller builds a call with method, hands it to send and watches the
 * returned Pending, whose result comes from the reply, a failed send or the time limit, whichever
 * is first. Replies are delivered when prepare or dispatch drains the connection, so the bus has
 * to be attached to a running reactor for a Pending to complete. Functions returning std::expected
 * turn sdbus errors into base::Error.
 */
#include "dbus_layer/bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <sys/epoll.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace dbus_layer {

base::Error from_sdbus(const sdbus::Error& error) {
  return base::Error::of(DbusError{error.getName(), error.getMessage()});
}

std::expected<std::unique_ptr<Bus>, base::Error> Bus::session() {
  try {
    return std::unique_ptr<Bus>(new Bus(sdbus::createSessionBusConnection()));
  } catch (const sdbus::Error& e) {
    return std::unexpected(from_sdbus(e));
  }
}

namespace {

// sdbus-c++ leaks its half-open bus when the first connection fails, so whether the
// address answers is asked here first, on a bus that is always released.
std::optional<base::Error> unreachable(const std::string& address) {
  // Each step runs only if the one before succeeded, so r ends as the first failure, a negative
  // errno. The null start lets the release below run even when sd_bus_new failed.
  sd_bus* probe = nullptr;
  int r = sd_bus_new(&probe);
  if (r >= 0) r = sd_bus_set_address(probe, address.c_str());
  if (r >= 0) r = sd_bus_set_bus_client(probe, 1);
  if (r >= 0) r = sd_bus_start(probe);
  sd_bus_flush_close_unref(probe);
  if (r >= 0) return std::nullopt;
  return base::Error("the bus at " + address + " could not be joined: " + std::strerror(-r));
}

}  // namespace

std::expected<std::unique_ptr<Bus>, base::Error> Bus::at_address(const std::string& address) {
  if (auto error = unreachable(address)) return std::unexpected(std::move(*error));
  try {
    return std::unique_ptr<Bus>(new Bus(sdbus::createSessionBusConnectionWithAddress(address)));
  } catch (const sdbus::Error& e) {
    return std::unexpected(from_sdbus(e));
  }
}

// The reactor was given a reference to this object, so it must be withdrawn before the object
// goes.
Bus::~Bus() { detach(); }

Bus::Call Bus::method(const std::string& destination, const std::string& path, const std::string& interface,
                      const std::string& member) {
  auto proxy = sdbus::createProxy(*connection_, destination, path);
  auto message = proxy->createMethodCall(interface, member);
  return Call{std::move(proxy), std::move(message)};
}

std::shared_ptr<Pending> Bus::send(Call call, std::chrono::microseconds timeout) {
  auto pending = std::make_shared<Pending>();
  // Both callbacks hold the Pending weakly: it owns the call and the proxy, and a strong reference
  // would keep it alive after its caller let go.
  std::weak_ptr<Pending> weak = pending;
  try {
    pending->call_ = call.proxy->callMethod(
        call.message,
        [weak](sdbus::MethodReply& reply, const sdbus::Error* error) {
          auto p = weak.lock();
          if (!p || p->done()) return;
          if (error != nullptr) {
            p->result_ = std::unexpected(from_sdbus(*error));
          } else {
            p->result_ = std::move(reply);
          }
        },
        0);
  } catch (const sdbus::Error& e) {
    // A call that could not be sent still yields a Pending, already done, so callers have one
    // place to look for errors.
    pending->result_ = std::unexpected(from_sdbus(e));
  }
  pending->proxy_ = std::move(call.proxy);
  // The reactor keeps the time limit itself, on the monotonic clock.
  if (timeout.count() > 0 && reactor_ != nullptr && !pending->done()) {
    // Nothing cancels this timer when the reply arrives first; it then finds the result set, or
    // the Pending gone, and does nothing. Without an attached reactor no limit is applied.
    reactor_->timer(timeout, [weak] {
      auto p = weak.lock();
      if (!p || p->done()) return;
      p->call_.cancel();
      p->result_ = std::unexpected(base::Error("the method call timed out"));
    });
  }
  return pending;
}

// Accepts "/" and "/a/b_1"; refuses "", "a/b", "/a/" and "/a//b".
bool is_object_path(const std::string& text) {
  if (text.empty() || text[0] != '/') return false;
  if (text == "/") return true;
  if (text.back() == '/') return false;
  char previous = 0;
  for (char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '/';
    if (!ok || (c == '/' && previous == '/')) return false;
    previous = c;
  }
  return true;
}

namespace {
// Bus names, interfaces and members: the characters a match rule can carry unquoted.
bool is_match_word(const std::string& text) {
  // No quote, comma or space passes, so a word set between single quotes in a rule cannot end the
  // quoting early.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == ':' || c == '-';
  });
}
}  // namespace

std::expected<Subscription, base::Error> Bus::subscribe(const SignalMatch& match,
                                                        std::function<void(sdbus::Message&)> handler) {
  // Only unique names, and the bus itself, cannot be taken over by another client.
  const bool trusted_sender =
      is_match_word(match.sender) && (match.sender[0] == ':' || match.sender == "org.freedesktop.DBus");
  // An empty path is allowed and leaves the path out of the rule, matching signals from every
  // object of the sender.
  if (!trusted_sender || !is_match_word(match.interface) ||
      !is_match_word(match.member) || (!match.path.empty() && !is_object_path(match.path))) {
    return std::unexpected(base::Error("invalid signal match"));
  }
  std::string rule = "type='signal',sender='" + match.sender + "',interface='" + match.interface + "',member='" +
                     match.member + "'";
  if (!match.path.empty()) rule += ",path='" + match.path + "'";
  try {
    return Subscription(connection_->addMatch(rule, std::move(handler)));
  } catch (const sdbus::Error& e) {
    return std::unexpected(from_sdbus(e));
  }
}

// Blocks until the bus answers. The result is a unique name such as ":1.42", the form subscribe
// accepts as a sender; a name nobody owns gives an error.
std::expected<std::string, base::Error> Bus::name_owner(const std::string& name) {
  try {
    auto proxy = sdbus::createProxy(*connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::string owner;
    proxy->callMethod("GetNameOwner").onInterface("org.freedesktop.DBus").withArguments(name).storeResultsTo(owner);
    return owner;
  } catch (const sdbus::Error& e) {
    return std::unexpected(from_sdbus(e));
  }
}

void Bus::attach(Reactor& reactor) {
  // Leaving the previous reactor first keeps the bus registered with one at a time.
  detach();
  reactor_ = &reactor;
  reactor.add_source(*this);
}

void Bus::detach() {
  if (reactor_ != nullptr) reactor_->remove_source(*this);
  reactor_ = nullptr;
}

int Bus::fd() const { return fd_; }

// Prepares a reactor round: returns the epoll events to wait for and may shorten the timeout,
// never lengthen it. An empty timeout means no limit yet.
std::uint32_t Bus::prepare(std::optional<std::chrono::milliseconds>& timeout) {
  // Everything already queued (replies, signals, pending writes) is handled now;
  // when something was, the round must not block before its effects are seen.
  bool worked = false;
  while (connection_->processPendingRequest()) worked = true;
  if (worked) timeout = std::chrono::milliseconds{0};
  const auto data = connection_->getEventLoopPollData();
  if (data.timeout_usec != UINT64_MAX) {
    // timeout_usec is an absolute CLOCK_MONOTONIC instant.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t now_usec = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
    // Rounds up to whole milliseconds, so the wait does not end just before the instant: 1500
    // microseconds left gives 2 ms. An instant already past gives 0.
    const auto left = std::chrono::milliseconds(
        data.timeout_usec > now_usec ? (data.timeout_usec - now_usec + 999) / 1000 : 0);
    if (!timeout || left < *timeout) timeout = left;
  }
  std::uint32_t events = 0;
  if (data.events & POLLIN) events |= EPOLLIN;
  if (data.events & POLLOUT) events |= EPOLLOUT;
  return events;
}

// The event mask is not needed, since draining handles whatever is ready.
void Bus::dispatch(std::uint32_t) {
  while (connection_->processPendingRequest()) {
  }
}

// Returns for either reason, so the caller checks pending.done() to tell them apart. `stop` must
// hold a function: it is called without a test for empty.
void wait_for(Reactor& reactor, const Pending& pending, const std::function<bool()>& stop) {
  reactor.run_until([&] { return pending.done() || stop(); });
}

}  // namespace dbus_layer
