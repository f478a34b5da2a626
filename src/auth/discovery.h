#pragma once
// The issuer's OpenID Connect discovery document and signing keys, held to
// strict rules: the exact configured issuer, every endpoint in its origin,
// PKCE with S256 offered.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_error.h"
#include "auth/id_token.h"
#include "auth/issuer_http.h"
#include "http/url.h"

namespace talvo::auth {

// The discovery document: the six members this program uses.
struct Metadata {
  std::string issuer;
  std::string authorization_endpoint;
  std::string token_endpoint;
  std::string jwks_uri;
  std::vector<std::string> code_challenge_methods_supported;
  bool authorization_response_iss_parameter_supported = false;
};

// None when the text is not one JSON object with the required members, or a
// member is named twice, null or of the wrong type.
std::optional<Metadata> read_metadata(std::string_view json);

// A public OAuth client set up from a verified discovery; read-only once built.
struct DiscoveredIssuer {
  std::string client_id;
  std::string issuer;
  SigningKeys keys;
  http::Url authorization_endpoint;
  http::Url token_endpoint;
  std::optional<std::string> response_issuer;  // the callback must carry `iss`
};

AuthResult<std::shared_ptr<const DiscoveredIssuer>> discover_issuer(std::string_view issuer,
                                                                    std::string_view client_id,
                                                                    const SignInHttpClient& http);
AuthResult<SigningKeys> parse_signing_keys(const http::Response& response);

}  // namespace talvo::auth
