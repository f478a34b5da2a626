/*
 * Fetches the issuer's discovery document, checks it, then fetches the signing keys from the
 * address it names and builds one immutable record from both. Each step runs only if the one
 * before it passed, so no address from the document is contacted until it is known to lie in the
 * issuer's origin. A failed status becomes a network error and content that breaks a rule becomes
 * a protocol error, while errors of the HTTP helper are passed on unchanged.
 */
#include "auth/discovery.h"

#include <algorithm>

#include "json/reader.h"

namespace talvo::auth {
namespace {

bool success(const http::Response& r) { return r.status >= 200 && r.status <= 299; }

}  // namespace

std::optional<Metadata> read_metadata(std::string_view text) {
  json::Reader r(text);
  Metadata m;
  // One mark for each entry of kNames, at the same index. The switch below relies on that order as
  // well, so the three must change together.
  bool seen[6] = {};
  static constexpr std::string_view kNames[6] = {"issuer",   "authorization_endpoint",
                                                 "token_endpoint", "jwks_uri",
                                                 "code_challenge_methods_supported",
                                                 "authorization_response_iss_parameter_supported"};
  std::vector<std::string> other;
  if (!r.begin_object("a discovery document")) return std::nullopt;
  while (true) {
    auto key = r.next_key();
    if (!key) return std::nullopt;
    // A key result that holds no name marks the end of the object, unlike a failed read above.
    if (!*key) break;
    std::string name(**key);
    auto at = std::find(std::begin(kNames), std::end(kNames), name);
    if (at == std::end(kNames)) {
      // Unknown members are ignored but may not repeat either, so their names are kept for this
      // check.
      if (std::find(other.begin(), other.end(), name) != other.end()) return std::nullopt;
      other.push_back(name);
      if (!r.skip_value()) return std::nullopt;
      continue;
    }
    auto index = at - std::begin(kNames);
    // Refusing a second mention keeps a later value from silently replacing an earlier one.
    if (seen[index]) return std::nullopt;
    seen[index] = true;
    switch (index) {
      case 0:
      case 1:
      case 2:
      case 3: {
        std::string* slot = index == 0   ? &m.issuer
                            : index == 1 ? &m.authorization_endpoint
                            : index == 2 ? &m.token_endpoint
                                         : &m.jwks_uri;
        if (!r.read_string(*slot)) return std::nullopt;
        break;
      }
      case 4:
        if (!r.begin_array("a list of methods")) return std::nullopt;
        while (true) {
          auto more = r.next_element();
          if (!more) return std::nullopt;
          if (!*more) break;
          std::string method;
          if (!r.read_string(method)) return std::nullopt;
          m.code_challenge_methods_supported.push_back(std::move(method));
        }
        break;
      case 5: {
        auto b = r.read_bool("a boolean");
        if (!b) return std::nullopt;
        m.authorization_response_iss_parameter_supported = *b;
        break;
      }
    }
  }
  // Only the first four members are required. Without a list of methods the vector stays empty,
  // which discover_issuer then refuses for lack of S256. The finish call rejects text after the
  // object, such as "{...} x".
  if (!seen[0] || !seen[1] || !seen[2] || !seen[3] || !r.finish()) return std::nullopt;
  return m;
}

// The status is checked before the body, so an error page is reported as a network failure and not
// as unreadable keys.
AuthResult<SigningKeys> parse_signing_keys(const http::Response& response) {
  if (!success(response)) return fail(AuthError::network());
  auto keys = read_signing_keys(response.body);
  if (!keys) return fail(AuthError::protocol("unreadable signing keys"));
  return std::move(*keys);
}

AuthResult<std::shared_ptr<const DiscoveredIssuer>> discover_issuer(std::string_view issuer,
                                                                    std::string_view client_id,
                                                                    const SignInHttpClient& http) {
  auto issuer_url = http::Url::parse(issuer);
  if (!issuer_url) return fail(AuthError::protocol("invalid issuer"));
  // The configured text as it is: the document must be found exactly there.
  std::string discovery_url = std::string(issuer) + "/.well-known/openid-configuration";
  if (!http::Url::parse(discovery_url)) return fail(AuthError::protocol("invalid issuer"));

  auto response = get_issuer_json(http, discovery_url);
  if (!response) return std::unexpected(response.error());
  if (!success(*response)) return fail(AuthError::network());
  auto metadata = read_metadata(response->body);
  if (!metadata) return fail(AuthError::protocol("unreadable discovery document"));
  if (metadata->issuer != issuer) {
    return fail(AuthError::protocol("discovery issuer does not match the configured issuer"));
  }
  std::optional<http::Url> endpoints[3];
  // The order here fixes the indices used below: 0 authorization, 1 token, 2 keys.
  const std::string* texts[3] = {&metadata->authorization_endpoint, &metadata->token_endpoint, &metadata->jwks_uri};
  for (int i = 0; i < 3; ++i) {
    endpoints[i] = http::Url::parse(*texts[i]);
    // Scheme, host and port must all agree with the issuer. An address that does not parse gets
    // the same error.
    if (!endpoints[i] || !endpoints[i]->same_origin(*issuer_url)) {
      return fail(AuthError::protocol("a discovered endpoint is outside the issuer origin"));
    }
  }
  const auto& methods = metadata->code_challenge_methods_supported;
  // The name is matched exactly, so "s256" does not count.
  if (std::find(methods.begin(), methods.end(), "S256") == methods.end()) {
    return fail(AuthError::protocol("the issuer does not advertise PKCE S256"));
  }
  auto key_response = get_issuer_json(http, endpoints[2]->serialize());
  if (!key_response) return std::unexpected(key_response.error());
  auto keys = parse_signing_keys(*key_response);
  if (!keys) return std::unexpected(keys.error());

  // The endpoints are moved out only now, after their last use. The response issuer is set only
  // when the document promises an `iss` parameter, so its presence alone tells later code to
  // demand one.
  auto out = std::make_shared<DiscoveredIssuer>(DiscoveredIssuer{
      std::string(client_id), std::string(issuer), std::move(*keys), std::move(*endpoints[0]), std::move(*endpoints[1]),
      metadata->authorization_response_iss_parameter_supported ? std::optional(metadata->issuer) : std::nullopt});
  return std::shared_ptr<const DiscoveredIssuer>(std::move(out));
}

}  // namespace talvo::auth
