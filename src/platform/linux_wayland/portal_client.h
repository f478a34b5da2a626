#pragma once
// The application's side of the XDG desktop portal: one bus connection and its
// reactor on the calling thread, the portal's unique bus name (every portal
// signal is accepted only from it) and the Request/Response handshake.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "dbus_layer/bus.h"
#include "dbus_layer/reactor.h"

namespace talvo::platform {

inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kAppId = "app.talvo.Talvo";

// The wait was given up because the caller asked to stop.
struct PortalStopped {
  std::string message() const { return "the portal conversation was stopped"; }
};

// A portal request's answer: 0 is success, 1 cancelled by the user, 2 other.
struct PortalResponse {
  std::uint32_t code = 2;
  std::map<std::string, sdbus::Variant> results;
};

// The answer's "session_handle": a string in some portals, an object path in others.
std::optional<std::string> session_handle(const PortalResponse& response);

// True when `id` has the portal's application-id syntax: two or more dot-separated
// elements of ASCII letters, digits, '_' or '-', none empty or starting with a digit,
// at most 255 bytes.
bool is_portal_app_id(const std::string& id);

class PortalClient {
 public:
  // Connects to the session bus and finds the portal's owner. `stop` is looked
  // at after every wake-up; with a `wake` descriptor (an eventfd that whoever
  // sets the stop request notifies) the waits are not limited, otherwise they
  // end every 50 ms to look at it.
  static std::expected<std::unique_ptr<PortalClient>, base::Error> connect(std::function<bool()> stop,
                                                                          std::optional<int> wake = std::nullopt);

  dbus_layer::Bus& bus() { return *bus_; }
  dbus_layer::Reactor& reactor() { return reactor_; }
  const std::string& portal() const { return portal_; }

  // A fresh token for handle_token and session_handle_token.
  std::string token();

  dbus_layer::Bus::Call method(const std::string& interface, const std::string& member,
                               const std::string& path = kPortalPath);
  // Sends and waits for the method reply (PortalStopped when asked to stop).
  std::expected<sdbus::MethodReply, base::Error> call(dbus_layer::Bus::Call call,
                                                      std::chrono::milliseconds timeout = std::chrono::milliseconds{0});
  // Makes a request whose options carry `token` as handle_token: listens for the
  // Response first, sends, and returns the method's failure as `call_failed`
  // (the bus error as cause) or the response.
  std::expected<PortalResponse, base::Error> request(dbus_layer::Bus::Call call, const std::string& token,
                                                     const std::string& call_failed);

  // Runs the reactor until `done` or a stop request.
  std::expected<void, base::Error> run_until(const std::function<bool()>& done);

  // The portal left the bus.
  bool portal_gone() const { return portal_gone_; }

 private:
  PortalClient() = default;
  // The reactor outlives the bus attached to it.
  dbus_layer::Reactor reactor_;
  std::unique_ptr<dbus_layer::Bus> bus_;
  std::string portal_;
  std::function<bool()> stop_;
  std::optional<std::chrono::milliseconds> wait_limit_;
  dbus_layer::Subscription owner_watch_;
  bool portal_gone_ = false;
  std::uint64_t next_token_ = 0;
};

}  // namespace talvo::platform
