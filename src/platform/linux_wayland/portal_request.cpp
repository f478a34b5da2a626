#include "platform/linux_wayland/portal_request.h"

namespace talvo::platform {

base::Error refused(const PortalResponse& response, const std::string& what) {
  const std::string reason = response.code == 1 ? "the request was cancelled"
                                                : "the desktop ended the request (response " +
                                                      std::to_string(response.code) + ")";
  return base::Error(reason).context(what);
}

dbus_layer::Op<PortalResponse> request_op(PortalClient& portal, dbus_layer::Bus::Call call, const std::string& token,
                                          const std::string& call_failed) {
  struct State {
    std::shared_ptr<std::optional<PortalResponse>> response = std::make_shared<std::optional<PortalResponse>>();
    dbus_layer::Subscription subscription;
    dbus_layer::Op<sdbus::MethodReply> reply;
    std::optional<base::Error> failed;
  };
  State state;
  const std::string path = portal.request_path(token);
  auto listen = [&portal, response = state.response](const std::string& at) {
    return portal.bus().subscribe({portal.portal(), at, "org.freedesktop.portal.Request", "Response"},
                                  [response](sdbus::Message& m) {
                                    PortalResponse r;
                                    try {
                                      m >> r.code >> r.results;
                                    } catch (const sdbus::Error&) {
                                      r.code = 2;
                                    }
                                    *response = std::move(r);
                                  });
  };
  if (auto subscribed = listen(path); subscribed) {
    state.subscription = std::move(*subscribed);
    state.reply = dbus_layer::call(portal.bus(), std::move(call));
  } else {
    state.failed = subscribed.error().context(call_failed);
  }
  return dbus_layer::Op<PortalResponse>(
      [&portal, state = std::move(state), path, listen, call_failed]() mutable -> dbus_layer::Poll<PortalResponse> {
        if (state.failed) return std::unexpected(*state.failed);
        if (state.reply.live()) {
          auto polled = state.reply.poll();
          if (!polled) return std::nullopt;
          state.reply.drop();
          if (!*polled) return std::unexpected(polled->error().context(call_failed));
          sdbus::ObjectPath handle;
          try {
            **polled >> handle;
          } catch (const sdbus::Error& e) {
            return std::unexpected(dbus_layer::from_sdbus(e).context(call_failed));
          }
          if (handle != path && !*state.response) {
            // An older portal chose its own request path: listen there instead.
            auto moved = listen(handle);
            if (!moved) return std::unexpected(moved.error().context(call_failed));
            state.subscription = std::move(*moved);
          }
        }
        if (*state.response) return std::move(**state.response);
        if (portal.portal_gone()) {
          return std::unexpected(base::Error("the desktop portal left the bus").context(call_failed));
        }
        return std::nullopt;
      });
}

}  // namespace talvo::platform
