#pragma once
// The D-Bus side of kelp's portal shortcut back end, on the thread
// "kelp-shortcuts-portal": the back end's own session-bus connection with the
// GlobalShortcuts proxy probed and its Activated signal subscribed (accepted
// only from the portal's unique bus name), one portal request by the
// Request/Response handshake of dbus_layer/portal, the close of a session,
// and the mapping of the bus's errors onto ShortcutError.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "dbus_layer/bus.h"
#include "dbus_layer/portal/portal_request.h"
#include "dbus_layer/reactor.h"
#include "kelp/shortcuts/service/shortcut_error.h"

namespace kelp::shortcuts::portal {

inline constexpr const char* kShortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
inline constexpr const char* kSessionInterface = "org.freedesktop.portal.Session";

// How long the portal may take to open a session, answer a request and
// close a session before the back end gives up; tests shorten them.
struct Deadlines {
  std::chrono::milliseconds open{5000};
  std::chrono::milliseconds request{120000};
  std::chrono::milliseconds close{5000};
};
Deadlines& deadlines();

// One Activated signal as the portal sent it.
struct ActivatedSignal {
  std::string session;
  std::string shortcut_id;
  std::optional<std::string> activation_token;
};

// The connection, the GlobalShortcuts proxy (the portal's unique name) and
// the Activated subscription, for the life of the back end.
struct PortalConnection {
  dbus_layer::Reactor reactor;  // outlives the bus attached to it
  std::unique_ptr<dbus_layer::Bus> bus;
  std::string portal;
  dbus_layer::Subscription owner_watch;
  dbus_layer::Subscription activated;
  std::deque<ActivatedSignal> activations;
  // The portal left the bus: the subscription has ended.
  bool gone = false;
  // The connection itself broke: nothing more goes over it.
  bool lost = false;

  ~PortalConnection();
};

// Where a D-Bus error arose: an error reply to a portal method, or the bus's
// own standard interfaces (resolving the portal's owner, adding a match).
enum class ErrorOrigin : std::uint8_t { MethodReply, Bus };
ShortcutError map_error(const base::Error& error, ErrorOrigin origin);

// Opens the portal within `deadline` (Unsupported when it passes).
std::expected<std::unique_ptr<PortalConnection>, ShortcutError> proxy(std::chrono::milliseconds deadline);

// One GlobalShortcuts request: `call` carries `token` as its handle_token.
std::expected<dbus_layer::portal::Results, ShortcutError> request(PortalConnection& connection,
                                                                  dbus_layer::Bus::Call call,
                                                                  const std::string& token);

// Closes one portal session (no deadline of its own).
ShortcutResult close_session(PortalConnection& connection, const std::string& session_handle);
// close_session under the close deadline: "portal request timed out" when it passes.
ShortcutResult with_timeout(PortalConnection& connection, const std::string& session_handle);

// A call of a GlobalShortcuts method on the portal object.
dbus_layer::Bus::Call method(PortalConnection& connection, const std::string& member);

}  // namespace kelp::shortcuts::portal
