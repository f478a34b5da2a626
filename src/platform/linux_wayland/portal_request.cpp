/*
 * Turns one portal request, from call to answer, into a single operation that ends in a
 * PortalResponse or an error. request_op hands the call to the shared handshake, and response_of
 * puts that handshake's failures into the caller's text once the operation completes. A refusal by
 * the desktop is no error at this level: it arrives as a response whose code the caller must check
 * and can pass to refused.
 */
#include "platform/linux_wayland/portal_request.h"

namespace talvo::platform {

base::Error refused(const PortalResponse& response, const std::string& what) {
  // Code 2, for example, gives "the desktop ended the request (response 2)". Code 0 would get that
  // wording too, so check the code first.
  const std::string reason = response.code == 1 ? "the request was cancelled"
                                                : "the desktop ended the request (response " +
                                                      std::to_string(response.code) + ")";
  return base::Error(reason).context(what);
}

namespace {

// The shared handshake's failures in this client's words.
std::expected<PortalResponse, base::Error> response_of(std::expected<dbus_layer::portal::Answer, base::Error> answer,
                                                       const std::string& call_failed) {
  if (answer) return PortalResponse{.code = answer->code, .results = std::move(answer->results)};
  using Kind = dbus_layer::portal::RequestFailure::Kind;
  const auto* failure = answer.error().find<dbus_layer::portal::RequestFailure>();
  if (failure == nullptr) return std::unexpected(answer.error().context(call_failed));
  switch (failure->kind) {
    // An answer that could not be decoded is handed on as a refusal with no results, not as an
    // error.
    case Kind::Decode: return PortalResponse{.code = 2, .results = {}};
    case Kind::Disconnected: return std::unexpected(base::Error("the desktop portal left the bus").context(call_failed));
    default: break;
  }
  if (failure->cause) return std::unexpected(failure->cause->context(call_failed));
  return std::unexpected(base::Error(failure->message()).context(call_failed));
}

}  // namespace

// `portal` must outlive the returned operation, whose `gone` check refers to it.
dbus_layer::Op<PortalResponse> request_op(PortalClient& portal, dbus_layer::Bus::Call call, const std::string& token,
                                          const std::string& call_failed) {
  // An older portal may answer at a request path of its own choosing; it is followed.
  auto op = dbus_layer::portal::request(portal.bus(), {.portal = portal.portal(),
                                                       .call = std::move(call),
                                                       .token = token,
                                                       .other_path = dbus_layer::portal::OtherPath::Follow,
                                                       .gone = [&portal] { return portal.portal_gone(); }});
  // `call_failed` is captured by value because the operation can complete after this function has
  // returned.
  return dbus_layer::then<PortalResponse>(
      std::move(op), [call_failed](std::expected<dbus_layer::portal::Answer, base::Error> answer) {
        return response_of(std::move(answer), call_failed);
      });
}

}  // namespace talvo::platform
