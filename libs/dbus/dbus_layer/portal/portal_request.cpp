/*
 * Carries out a portal request as an operation that is polled until it has an answer or a failure.
 * request subscribes to the Response at the predicted path and then sends the call, both before it
 * returns. Each later poll settles the method's reply first, then looks for a stored Response, and
 * last asks whether the portal has gone. The signal handler and the operation share one response
 * slot, which the handler fills while the reactor runs. Failures leave as a RequestFailure inside
 * the project's error type.
 */
#include "dbus_layer/portal/portal_request.h"

#include <memory>
#include <utility>

namespace dbus_layer::portal {
namespace {

base::Error failure(RequestFailure::Kind kind, std::optional<base::Error> cause = std::nullopt) {
  return base::Error::of(RequestFailure{.kind = kind, .cause = std::move(cause)});
}

}  // namespace

// The text of a cause wins over that of the kind: a Call failure with the cause "refused" reads
// "refused", and "the portal call failed" appears only without a cause.
std::string RequestFailure::message() const {
  if (cause) return cause->message();
  switch (kind) {
    case Kind::NoUniqueName: return "the bus connection has no unique name";
    case Kind::UnexpectedPath: return "portal returned an unexpected request path";
    case Kind::Disconnected: return "portal disconnected";
    case Kind::Reply: return "the portal's reply is not a request path";
    case Kind::Decode: return "the portal's response could not be read";
    case Kind::Listen: return "the portal's response could not be subscribed";
    case Kind::Call: return "the portal call failed";
  }
  return "the portal request failed";
}

std::string sender_part(std::string_view unique_name) {
  // For a name made only of colons, start ends at the size, which substr accepts, and the result
  // is empty.
  std::size_t start = 0;
  while (start < unique_name.size() && unique_name[start] == ':') ++start;
  std::string out(unique_name.substr(start));
  for (char& c : out) {
    if (c == '.') c = '_';
  }
  return out;
}

// For ":1.42" and the token "t1" this gives "/org/freedesktop/portal/desktop/request/1_42/t1".
std::string request_path(std::string_view unique_name, std::string_view token) {
  return std::string(kObjectPath) + "/request/" + sender_part(unique_name) + "/" + std::string(token);
}

Op<Answer> request(Bus& bus, RequestSpec spec) {
  // Moves into the returned operation. The response sits behind a shared pointer so that the
  // handler's slot stays in place during that move, and so that a second subscription fills the
  // same slot.
  struct State {
    // Filled by the Response handler: the answer or its decoding failure.
    std::shared_ptr<std::optional<std::expected<Answer, base::Error>>> response =
        std::make_shared<std::optional<std::expected<Answer, base::Error>>>();
    Subscription subscription;
    Op<sdbus::MethodReply> reply;
    std::optional<base::Error> failed;
  };
  State state;
  const std::string unique = bus.unique_name();
  if (unique.empty()) {
    state.failed = failure(RequestFailure::Kind::NoUniqueName);
    return Op<Answer>([state = std::move(state)]() mutable -> Poll<Answer> { return std::unexpected(*state.failed); });
  }
  const std::string path = request_path(unique, spec.token);
  // Copies the portal name and the slot but refers to the bus, which must outlive the operation
  // because a poll may call this again.
  auto listen = [&bus, portal = spec.portal, response = state.response](const std::string& at) {
    return bus.subscribe({portal, at, kRequestInterface, "Response"}, [response](sdbus::Message& m) {
      // The first Response counts, even one that failed to decode; later ones are ignored.
      if (response->has_value()) return;
      Answer answer;
      try {
        m >> answer.code >> answer.results;
        *response = std::move(answer);
      } catch (const sdbus::Error& e) {
        *response = std::unexpected(failure(RequestFailure::Kind::Decode, from_sdbus(e)));
      }
    });
  };
  // Subscribing comes before the call because the portal may emit the Response ahead of its reply,
  // and a later subscription would miss it.
  if (auto subscribed = listen(path)) {
    state.subscription = std::move(*subscribed);
    state.reply = dbus_layer::call(bus, std::move(spec.call));
  } else {
    state.failed = failure(RequestFailure::Kind::Listen, std::move(subscribed.error()));
  }
  return Op<Answer>([state = std::move(state), path, listen, other = spec.other_path,
                     gone = std::move(spec.gone)]() mutable -> Poll<Answer> {
    if (state.failed) return std::unexpected(*state.failed);
    if (state.reply.live()) {
      auto polled = state.reply.poll();
      if (!polled) return std::nullopt;
      // The reply is taken once, so that later polls go on to the response.
      state.reply.drop();
      if (!*polled) return std::unexpected(failure(RequestFailure::Kind::Call, std::move(polled->error())));
      sdbus::ObjectPath handle;
      try {
        **polled >> handle;
      } catch (const sdbus::Error& e) {
        return std::unexpected(failure(RequestFailure::Kind::Reply, from_sdbus(e)));
      }
      if (handle != path) {
        if (other == OtherPath::Refuse) return std::unexpected(failure(RequestFailure::Kind::UnexpectedPath));
        // A Response already received on the predicted path makes a second subscription needless.
        if (!*state.response) {
          // An older portal chose its own request path: listen there instead.
          auto moved = listen(handle);
          if (!moved) return std::unexpected(failure(RequestFailure::Kind::Listen, std::move(moved.error())));
          // The assignment releases the old slot, which ends the subscription to the predicted
          // path.
          state.subscription = std::move(*moved);
        }
      }
    }
    // Looked at before gone, so an answer that came in just before the portal left is still
    // delivered.
    if (*state.response) {
      auto answer = std::move(**state.response);
      if (!answer) return std::unexpected(std::move(answer.error()));
      return std::move(*answer);
    }
    if (gone && gone()) return std::unexpected(failure(RequestFailure::Kind::Disconnected));
    return std::nullopt;
  });
}

}  // namespace dbus_layer::portal
