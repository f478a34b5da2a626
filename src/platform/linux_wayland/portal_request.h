#pragma once
// A portal request as an operation: listen for the Response first, send the call,
// then complete with the response (or the call's failure).

#include <string>

#include "dbus_layer/async.h"
#include "dbus_layer/portal/portal_request.h"
#include "platform/linux_wayland/portal_client.h"

namespace talvo::platform {

// `call` must carry `token` as its handle_token. A failure of the call becomes
// the cause of `call_failed`.
dbus_layer::Op<PortalResponse> request_op(PortalClient& portal, dbus_layer::Bus::Call call, const std::string& token,
                                          const std::string& call_failed);

// A response other than success, as the cause of `what`.
base::Error refused(const PortalResponse& response, const std::string& what);

// Runs `op` on the portal's reactor; the portal client's stop request becomes PortalStopped.
template <class T>
std::expected<T, base::Error> await(PortalClient& portal, dbus_layer::Op<T> op, const std::function<bool()>& stop) {
  auto polled = dbus_layer::block_on(portal.reactor(), op, stop);
  if (!polled) return std::unexpected(base::Error::of(PortalStopped{}));
  return std::move(*polled);
}

}  // namespace talvo::platform
