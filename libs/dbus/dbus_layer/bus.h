#pragma once
// One bus connection driven by a Reactor on the thread that owns both:
// asynchronous method calls whose replies arrive while the reactor runs, and
// signal subscriptions that always name the sender, so that another client of
// the bus cannot forge a signal.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sdbus-c++/sdbus-c++.h>

#include "base/error.h"
#include "dbus_layer/reactor.h"

namespace dbus_layer {

// An error of the D-Bus client by its name and message, kept as the kind of
// the error that from_sdbus makes; its text is the message (or, when empty, the name).
struct DbusError {
  std::string name;
  std::string detail;
  std::string message() const { return detail.empty() ? name : detail; }
};

// The D-Bus error as the project's error: its message (or, when empty, its
// name), with its name and message kept as a DbusError.
base::Error from_sdbus(const sdbus::Error& error);

// The reply of a method call once it has arrived.
class Pending {
 public:
  bool done() const { return result_.has_value(); }
  // Only after done().
  std::expected<sdbus::MethodReply, base::Error>& result() { return *result_; }

 private:
  friend class Bus;
  std::unique_ptr<sdbus::IProxy> proxy_;
  sdbus::PendingAsyncCall call_;
  std::optional<std::expected<sdbus::MethodReply, base::Error>> result_;
};

struct SignalMatch {
  std::string sender;  // a unique bus name such as ":1.4", or the bus itself
  std::string path;    // empty: any object
  std::string interface;
  std::string member;
};

class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(sdbus::Slot slot) : slot_(std::move(slot)) {}

 private:
  sdbus::Slot slot_;
};

class Bus final : public Source {
 public:
  // The session bus of DBUS_SESSION_BUS_ADDRESS.
  static std::expected<std::unique_ptr<Bus>, base::Error> session();
  // A message bus at `address` (such as the accessibility bus), as a client of it.
  static std::expected<std::unique_ptr<Bus>, base::Error> at_address(const std::string& address);

  ~Bus() override;
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  sdbus::IConnection& connection() { return *connection_; }
  std::string unique_name() const { return connection_->getUniqueName(); }

  // A method call message to fill with arguments before `send`.
  struct Call {
    std::unique_ptr<sdbus::IProxy> proxy;
    sdbus::MethodCall message;
  };
  Call method(const std::string& destination, const std::string& path, const std::string& interface,
              const std::string& member);
  // Sends without waiting; the reply is kept in the result once the reactor delivered it.
  // A zero timeout means the bus's default.
  std::shared_ptr<Pending> send(Call call, std::chrono::microseconds timeout = std::chrono::microseconds{0});

  // Delivers the matching signals to `handler` while the reactor runs.
  std::expected<Subscription, base::Error> subscribe(const SignalMatch& match,
                                                     std::function<void(sdbus::Message&)> handler);

  // The unique name owning `name`, asked with a blocking call.
  std::expected<std::string, base::Error> name_owner(const std::string& name);

  // Attaches to a reactor; the bus must outlive the attachment.
  void attach(Reactor& reactor);
  void detach();

  int fd() const override;
  std::uint32_t prepare(std::optional<std::chrono::milliseconds>& timeout) override;
  void dispatch(std::uint32_t events) override;

 private:
  explicit Bus(std::unique_ptr<sdbus::IConnection> connection)
      : connection_(std::move(connection)), fd_(connection_->getEventLoopPollData().fd) {}
  std::unique_ptr<sdbus::IConnection> connection_;
  // Kept from the start: a closed connection can no longer be asked for it,
  // and the reactor still needs it to stop watching.
  int fd_;
  Reactor* reactor_ = nullptr;
};

// Runs `reactor` until `pending` has its reply or `stop` holds; `stop` is looked at
// after every round, so the caller arranges wake-ups (a timer) for it.
void wait_for(Reactor& reactor, const Pending& pending, const std::function<bool()>& stop);

// True when `text` is a valid object path.
bool is_object_path(const std::string& text);

}  // namespace dbus_layer
