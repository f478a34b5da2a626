#pragma once
// The XDG desktop portal's Request/Response handshake, one implementation for
// every portal client of the project: the request path is predicted from the
// connection's unique name and the handle token, the Response signal is
// subscribed there (accepted only from the portal's unique bus name) before
// the method is called, and the method's reply must name that path (or, for
// clients that allow it, a path of the portal's own choosing, listened to next).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "dbus_layer/async.h"
#include "dbus_layer/bus.h"

namespace dbus_layer::portal {

inline constexpr const char* kService = "org.freedesktop.portal.Desktop";
inline constexpr const char* kObjectPath = "/org/freedesktop/portal/desktop";
inline constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// The unique name with every leading colon removed and each full stop made an
// underscore (":1.42" gives "1_42").
std::string sender_part(std::string_view unique_name);
// kObjectPath + "/request/" + sender part + "/" + token.
std::string request_path(std::string_view unique_name, std::string_view token);

using Results = std::map<std::string, sdbus::Variant>;

// The portal's answer: 0 success, 1 cancelled by the user, other codes failures.
struct Answer {
  std::uint32_t code = 2;
  Results results;
};

// Why a request has no answer. `cause` is the bus's error where there is one.
struct RequestFailure {
  enum class Kind : std::uint8_t {
    NoUniqueName,    // the connection has no unique name yet: nothing was sent
    Listen,          // the Response could not be subscribed: nothing was sent
    Call,            // the method call failed (an error reply among them)
    Reply,           // the reply is not one object path
    UnexpectedPath,  // the reply names another request path than predicted
    Disconnected,    // the portal left the bus (or the bus went) before answering
    Decode,          // the Response's arguments are not (u, a{sv})
  };
  Kind kind = Kind::Call;
  std::optional<base::Error> cause;
  std::string message() const;
};

enum class OtherPath : std::uint8_t { Refuse, Follow };

struct RequestSpec {
  // The portal's unique bus name: signals from any other sender are ignored.
  std::string portal;
  // The complete call; its options carry `token` as handle_token.
  Bus::Call call;
  std::string token;
  OtherPath other_path = OtherPath::Refuse;
  // Polled with the request: true once the portal is known to be gone.
  std::function<bool()> gone;
};

// The request as an operation on the bus's reactor; a failure carries a
// RequestFailure. Dropping it ignores whatever it still waits for.
Op<Answer> request(Bus& bus, RequestSpec spec);

}  // namespace dbus_layer::portal
