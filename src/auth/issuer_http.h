#pragma once
// The locked-down HTTP client of the sign-in protocol: bound to one origin,
// refusing every URL outside it before a byte is sent, no redirects, no
// retries, answers capped at 256 KiB.

#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "http/client.h"
#include "http/url.h"

namespace talvo::auth {

inline constexpr std::size_t kIssuerBodyLimit = 262'144;

class SignInHttpClient {
 public:
  SignInHttpClient(http::Url origin, http::Client client) : origin_(std::move(origin)), client_(std::move(client)) {}
  const http::Url& origin() const { return origin_; }
  const http::Client& client() const { return client_; }

 private:
  http::Url origin_;
  http::Client client_;
};

// A failure of send_to_issuer: a phrase, or none for a transport failure.
struct IssuerSendError {
  std::optional<std::string> text;
};

// Loopback origins use no proxy at all; any other origin is HTTPS only.
AuthResult<SignInHttpClient> sign_in_http_client(const http::Url& origin);

std::expected<http::Response, IssuerSendError> send_to_issuer(const SignInHttpClient& client,
                                                              const http::Request& request);

// GET with "Accept: application/json"; the answer is returned whatever its status.
AuthResult<http::Response> get_issuer_json(const SignInHttpClient& client, std::string_view url);

}  // namespace talvo::auth
