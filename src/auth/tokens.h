#pragma once
// The OAuth 2.0 / OpenID Connect steps after discovery: the authorization
// request (code flow with PKCE S256, state and nonce), the code exchange, the
// refresh, and the checks of every token answer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "auth/discovery.h"
#include "auth/issuer_http.h"

namespace talvo::auth {

struct PendingSignIn {
  std::string url;            // to open in the browser
  std::string state;          // 16 random bytes, 22 characters
  std::string nonce;          // 16 random bytes, 22 characters
  std::string pkce_verifier;  // 32 random bytes, 43 characters
  std::string redirect_uri;
  std::shared_ptr<const DiscoveredIssuer> client;
};

struct TokenGrant {
  std::string access_token;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;
};

struct SignInTokens {
  TokenGrant grant;
  std::string subject;
  std::string nonce;
};

// A token endpoint's answer as read from JSON, before the checks.
struct TokenAnswer {
  std::string access_token;
  std::string token_type;
  std::optional<std::string> refresh_token;
  std::optional<std::uint64_t> expires_in;
  std::optional<std::string> id_token;
};

// How a token request failed, before it becomes an AuthError.
struct TokenRequestFailure {
  enum class Kind { error_response, transport, unreadable, other };
  Kind kind = Kind::other;
  std::string error;                 // the OAuth `error` of an error response
  std::optional<std::string> text;   // the phrase of a refused send
};

AuthResult<PendingSignIn> authorization_url(std::shared_ptr<const DiscoveredIssuer> issuer,
                                            std::string_view redirect_uri);
AuthResult<SignInTokens> exchange_code(const PendingSignIn& pending, std::string_view code,
                                       const SignInHttpClient& http);
AuthResult<TokenGrant> refresh_tokens(const DiscoveredIssuer& issuer, std::string_view refresh_token,
                                      std::string_view subject, std::string_view nonce, const SignInHttpClient& http);
base::Error token_error(const TokenRequestFailure& failure);
AuthResult<TokenGrant> check_bearer_token(const TokenAnswer& answer);

// Sends a form-encoded token request and reads the answer the way OAuth clients do.
std::expected<TokenAnswer, TokenRequestFailure> send_token_request(
    const SignInHttpClient& http, const http::Url& endpoint,
    const std::vector<std::pair<std::string, std::string>>& form);

}  // namespace talvo::auth
