/*
 * Opens a session-bus connection to the desktop portal, sends calls over it and turns their
 * failures into ShortcutError values. proxy() builds the PortalConnection that the other functions
 * work on; they drive its reactor on the calling thread until an answer, an error or a deadline
 * comes. The signal handlers run in those same reactor rounds and only queue an activation or set
 * `gone`, leaving the reaction to whoever owns the connection. Once the reactor throws, `lost`
 * stays set and later calls fail without touching the bus.
 */
#include "kelp/shortcuts/portal/portal_dbus.h"

#include <array>
#include <string_view>

namespace kelp::shortcuts::portal {
namespace {

namespace dp = dbus_layer::portal;

constexpr const char* kTimedOut = "portal request timed out";
constexpr const char* kDisconnected = "portal disconnected";

constexpr std::array<std::string_view, 5> kUnsupportedNames{
    "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
    "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
    "org.freedesktop.DBus.Error.UnknownInterface"};

// The error's text: for an error of the bus with a name, "name: message"
// (or "name: no details").
std::string error_text(const base::Error& error) {
  if (const auto* d = error.find<dbus_layer::DbusError>(); d != nullptr && !d->name.empty()) {
    return d->name + ": " + (d->detail.empty() ? std::string("no details") : d->detail);
  }
  return error.message();
}

// Runs `op` on the connection's reactor until it completes or `limit` passes;
// a connection that breaks meanwhile ends it as the portal's disconnection.
template <class T>
std::expected<T, base::Error> run_within(PortalConnection& c, dbus_layer::Op<T> op, std::chrono::milliseconds limit,
                                         const char* expired) {
  // A lost connection is refused before the reactor runs again, so `op` is dropped unawaited.
  if (c.lost) return std::unexpected(base::Error(kDisconnected));
  // Whichever side finishes first gives the result. The expiry error is a plain base::Error
  // holding only the text `expired`, and that is how callers tell a deadline from a bus error.
  auto raced = dbus_layer::race(std::move(op), dbus_layer::fail_after<T>(c.reactor, limit, base::Error(expired)));
  try {
    auto polled = dbus_layer::block_on(c.reactor, raced);
    return std::move(*polled);
  } catch (const sdbus::Error&) {
    // Only an exception out of the reactor marks the connection lost. An error reply comes back as
    // a value in `polled` and leaves the connection usable.
    c.lost = true;
    return std::unexpected(base::Error(kDisconnected));
  }
}

}  // namespace

Deadlines& deadlines() {
  // One set for the whole process, returned by reference. It is read anew for each wait, so a
  // change applies to the next wait and not to one already running.
  static Deadlines d;
  return d;
}

PortalConnection::~PortalConnection() {
  // The handlers of both subscriptions hold a raw pointer to this object, so they go first, while
  // the bus still exists. The bus is then detached from the reactor before it is destroyed; the
  // reactor, declared first, is destroyed last. `bus` is null when proxy() gave up before it had a
  // connection.
  activated = {};
  owner_watch = {};
  if (bus) bus->detach();
  bus.reset();
}

// The same error name can map differently by origin: ServiceUnknown is Unsupported when it comes
// from the bus, but Backend with its text when it is a reply to a portal method. An error without
// a bus name is Backend for both origins.
ShortcutError map_error(const base::Error& error, ErrorOrigin origin) {
  const auto* d = error.find<dbus_layer::DbusError>();
  if (d == nullptr || d->name.empty()) return ShortcutError::backend(error_text(error));
  const std::string_view name = d->name;
  if (origin == ErrorOrigin::MethodReply) {
    if (name == "org.freedesktop.portal.Error.Exist") return ShortcutError::already_registered();
    if (name == "org.freedesktop.portal.Error.Cancelled" || name == "org.freedesktop.portal.Error.NotAllowed") {
      return ShortcutError::declined();
    }
    if (name == "org.freedesktop.portal.Error.InvalidArgument") {
      return ShortcutError::invalid_accelerator(error_text(error));
    }
    return ShortcutError::backend(error_text(error));
  }
  // Names are compared whole. A bus error outside the list, such as
  // org.freedesktop.DBus.Error.AccessDenied, stays a Backend error and keeps its text for the
  // user.
  for (const std::string_view n : kUnsupportedNames) {
    if (name == n) return ShortcutError::unsupported();
  }
  return ShortcutError::backend(error_text(error));
}

// Only builds the call. The caller must append the arguments in the order of the member's
// signature before sending it, and `c.bus` must be set.
dbus_layer::Bus::Call method(PortalConnection& c, const std::string& member) {
  return c.bus->method(dp::kService, dp::kObjectPath, kShortcutsInterface, member);
}

std::expected<std::unique_ptr<PortalConnection>, ShortcutError> proxy(std::chrono::milliseconds deadline) {
  // The end point is fixed before connecting, so the time spent on the steps before the version
  // probe is deducted from the probe's share: of 5000 ms with 1200 ms used, 3800 ms remain.
  const auto until = std::chrono::steady_clock::now() + deadline;
  auto c = std::make_unique<PortalConnection>();
  auto bus = dbus_layer::Bus::session();
  if (!bus) return std::unexpected(ShortcutError::unsupported());
  c->bus = std::move(*bus);
  // The probe below is awaited on this reactor, so the bus has to be attached to it first.
  c->bus->attach(c->reactor);
  auto owner = c->bus->name_owner(dp::kService);
  if (!owner) return std::unexpected(map_error(owner.error(), ErrorOrigin::Bus));
  // The unique name of the current owner, not the well-known service name. It filters the
  // Activated signals and identifies the portal in NameOwnerChanged.
  c->portal = *owner;
  // The object is on the heap, so this pointer stays valid when the unique_ptr is moved out to the
  // caller.
  PortalConnection* raw = c.get();
  // The portal's unique name leaving the bus ends the Activated stream.
  auto watch = c->bus->subscribe(
      {"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged"},
      [raw](sdbus::Message& m) {
        std::string name, old_owner, new_owner;
        try {
          m >> name >> old_owner >> new_owner;
        } catch (const sdbus::Error&) {
          return;
        }
        // The signal arrives for every name on the bus, hence the filter on the portal's own. An
        // empty new owner means the name was released. Unique names are not reused, so `gone` is
        // never cleared.
        if (name == raw->portal && old_owner == raw->portal && new_owner.empty()) raw->gone = true;
      });
  if (!watch) return std::unexpected(map_error(watch.error(), ErrorOrigin::Bus));
  c->owner_watch = std::move(*watch);

  // The version probe: whether the desktop offers the interface at all.
  auto get = c->bus->method(dp::kService, dp::kObjectPath, "org.freedesktop.DBus.Properties", "Get");
  get.message << std::string(kShortcutsInterface) << std::string("version");
  // This can be negative: 5200 ms spent out of 5000 gives -200, which the call below raises to 0.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
  auto reply = run_within(*c, dbus_layer::call(*c->bus, std::move(get)), std::max(left, std::chrono::milliseconds(0)),
                          kTimedOut);
  // Any failure of the probe, its timeout included, counts as Unsupported, whereas the owner
  // lookup above keeps the text of errors it does not recognise.
  if (!reply) return std::unexpected(ShortcutError::unsupported());
  try {
    sdbus::Variant version;
    *reply >> version;
    // Only the type is checked. Any version number is accepted, since its presence shows that the
    // interface exists.
    if (!version.containsValueOfType<std::uint32_t>()) return std::unexpected(ShortcutError::unsupported());
  } catch (const sdbus::Error&) {
    return std::unexpected(ShortcutError::unsupported());
  }

  // Matching on the unique name means that a portal restarted under a new one is not heard here;
  // `gone` reports the old one's departure instead.
  auto activated = c->bus->subscribe({c->portal, dp::kObjectPath, kShortcutsInterface, "Activated"},
                                     [raw](sdbus::Message& m) {
                                       sdbus::ObjectPath session;
                                       std::string id;
                                       // Read only because the options follow it in the message;
                                       // the value is not passed on.
                                       std::uint64_t timestamp = 0;
                                       std::map<std::string, sdbus::Variant> options;
                                       try {
                                         m >> session >> id >> timestamp >> options;
                                       } catch (const sdbus::Error&) {
                                         return;
                                       }
                                       ActivatedSignal signal{.session = session, .shortcut_id = id,
                                                              .activation_token = std::nullopt};
                                       // A missing token, or one that is not a string, leaves
                                       // nullopt, and the activation still counts.
                                       if (auto it = options.find("activation_token");
                                           it != options.end() && it->second.containsValueOfType<std::string>()) {
                                         signal.activation_token = it->second.get<std::string>();
                                       }
                                       // Queued rather than delivered, because this handler can
                                       // run while request() is blocking on the reactor. The
                                       // activation then waits until that request is done.
                                       raw->activations.push_back(std::move(signal));
                                     });
  if (!activated) return std::unexpected(map_error(activated.error(), ErrorOrigin::Bus));
  c->activated = std::move(*activated);
  return c;
}

std::expected<dp::Results, ShortcutError> request(PortalConnection& c, dbus_layer::Bus::Call call,
                                                  const std::string& token) {
  if (c.bus->unique_name().empty()) return std::unexpected(ShortcutError::unsupported());
  // The path follows from the unique name and the token, so the request can be closed below even
  // when no reply ever named it.
  const std::string path = dp::request_path(c.bus->unique_name(), token);
  auto op = dp::request(*c.bus, {.portal = c.portal,
                                 .call = std::move(call),
                                 .token = token,
                                 .other_path = dp::OtherPath::Refuse,
                                 .gone = [&c] { return c.gone; }});
  auto answer = run_within(c, std::move(op), deadlines().request, kTimedOut);
  // On a broken connection a Close could not be sent, so this returns before the clean-up.
  if (c.lost) return std::unexpected(ShortcutError::backend(kDisconnected));
  std::expected<dp::Results, ShortcutError> result;
  // Cleared for the two failures that come before the call goes out, where there is no request to
  // close.
  bool sent = true;
  if (!answer) {
    const auto* failure = answer.error().find<dp::RequestFailure>();
    using Kind = dp::RequestFailure::Kind;
    // The deadline ends here: its error holds no RequestFailure, so it becomes "shortcut backend:
    // portal request timed out", and `sent` stays true so that the request is closed.
    if (failure == nullptr) {
      result = std::unexpected(ShortcutError::backend(answer.error().message()));
    } else {
      switch (failure->kind) {
        case Kind::NoUniqueName:
          sent = false;
          result = std::unexpected(ShortcutError::unsupported());
          break;
        case Kind::Listen:
          sent = false;
          result = std::unexpected(map_error(*failure->cause, ErrorOrigin::Bus));
          break;
        case Kind::Call:
        case Kind::Reply:
        case Kind::Decode:
          // With a cause, the portal's own error name decides the kind, for example Cancelled
          // gives Declined. Without one only the failure's text is left.
          result = std::unexpected(failure->cause ? map_error(*failure->cause, ErrorOrigin::MethodReply)
                                                  : ShortcutError::backend(failure->message()));
          break;
        case Kind::UnexpectedPath:
        case Kind::Disconnected:
          result = std::unexpected(ShortcutError::backend(failure->message()));
          break;
      }
    }
  } else if (answer->code == 0) {
    // A successful request returns here and skips the Close below.
    return std::move(answer->results);
  } else if (answer->code == 1) {
    result = std::unexpected(ShortcutError::declined());
  } else {
    // Code 2, for example, gives "portal response 2".
    result = std::unexpected(ShortcutError::backend("portal response " + std::to_string(answer->code)));
  }
  // The Close has its own deadline, so with the default values a request that times out can hold
  // the caller for about 125 seconds: 120 for the answer and 5 for the Close.
  if (sent) {
    // A failed request is closed at the predicted path; its outcome is ignored.
    auto close = c.bus->method(dp::kService, path, dp::kRequestInterface, "Close");
    (void)run_within(c, dbus_layer::call(*c.bus, std::move(close)), deadlines().close, kTimedOut);
  }
  return result;
}

ShortcutResult close_session(PortalConnection& c, const std::string& session_handle) {
  if (!dbus_layer::is_object_path(session_handle)) {
    return std::unexpected(ShortcutError::backend("invalid session handle " + session_handle));
  }
  auto close = c.bus->method(dp::kService, session_handle, kSessionInterface, "Close");
  if (c.lost) return std::unexpected(ShortcutError::backend(kDisconnected));
  auto op = dbus_layer::call(*c.bus, std::move(close));
  try {
    // Awaited without a racing timer, so the wait lasts until the reply comes or the connection
    // breaks. The catch marks the loss as run_within() does.
    auto polled = dbus_layer::block_on(c.reactor, op);
    if (!*polled) return std::unexpected(map_error(polled->error(), ErrorOrigin::MethodReply));
  } catch (const sdbus::Error&) {
    c.lost = true;
    return std::unexpected(ShortcutError::backend(kDisconnected));
  }
  return {};
}

ShortcutResult with_timeout(PortalConnection& c, const std::string& session_handle) {
  if (!dbus_layer::is_object_path(session_handle)) {
    return std::unexpected(ShortcutError::backend("invalid session handle " + session_handle));
  }
  auto close = c.bus->method(dp::kService, session_handle, kSessionInterface, "Close");
  auto reply = run_within(c, dbus_layer::call(*c.bus, std::move(close)), deadlines().close, kTimedOut);
  if (c.lost) return std::unexpected(ShortcutError::backend(kDisconnected));
  if (!reply) {
    // The text alone could also come from a bus error, so the absence of a DbusError is what
    // proves that the deadline passed.
    if (reply.error().message() == kTimedOut && reply.error().find<dbus_layer::DbusError>() == nullptr) {
      return std::unexpected(ShortcutError::backend(kTimedOut));
    }
    return std::unexpected(map_error(reply.error(), ErrorOrigin::MethodReply));
  }
  return {};
}

}  // namespace kelp::shortcuts::portal
