/*
 * Creates an HTTP client tied to one origin and lets a request through only when its URL parses
 * and has that origin. Failures travel as IssuerSendError, and get_issuer_json turns one with a
 * phrase into a protocol error and one without into a network error.
 */
#include "auth/issuer_http.h"

#include "auth/config.h"

namespace talvo::auth {

AuthResult<SignInHttpClient> sign_in_http_client(const http::Url& origin) {
  if (!http::http_available()) return fail(AuthError::config("Could not initialize sign-in networking."));
  bool loopback = is_loopback_url(origin);
  http::ClientOptions options;
  options.max_body = kIssuerBodyLimit;
  options.use_proxy = !loopback;
  // A plain http origin off loopback still gets a client here; its requests then fail when sent.
  options.https_only = !loopback;
  return SignInHttpClient(origin, http::Client(options));
}

std::expected<http::Response, IssuerSendError> send_to_issuer(const SignInHttpClient& client,
                                                              const http::Request& request) {
  auto url = http::Url::parse(request.url);
  if (!url) return std::unexpected(IssuerSendError{"invalid endpoint URL"});
  if (!url->same_origin(client.origin())) {
    return std::unexpected(IssuerSendError{"endpoint is outside the configured origin"});
  }
  http::Request normalised = request;
  // Sends the serialized form of the very URL that passed the origin check, so the client never
  // works from a different spelling of it.
  normalised.url = url->serialize();
  auto response = client.client().send(normalised);
  if (!response) {
    if (response.error() == http::SendFailure::too_large) return std::unexpected(IssuerSendError{"response is too large"});
    return std::unexpected(IssuerSendError{});
  }
  // Accepts three-digit codes only: 99 and 1000 are refused, 404 and 302 are returned as answers.
  if (response->status < 100 || response->status > 999) return std::unexpected(IssuerSendError{"invalid response"});
  return std::move(*response);
}

AuthResult<http::Response> get_issuer_json(const SignInHttpClient& client, std::string_view url) {
  if (!http::Url::parse(url)) return fail(AuthError::protocol("invalid endpoint URL"));
  http::Request request{"GET", std::string(url), {{"Accept", "application/json"}}, {}};
  auto response = send_to_issuer(client, request);
  if (!response) {
    if (response.error().text) return fail(AuthError::protocol(*response.error().text));
    return fail(AuthError::network());
  }
  return std::move(*response);
}

}  // namespace talvo::auth
