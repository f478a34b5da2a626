/*
 * Builds the address that starts a sign-in and turns the resulting code, or later a refresh token,
 * into checked tokens. authorization_url puts fresh secrets into a PendingSignIn, and
 * exchange_code needs that same object to send the verifier and compare the nonce. Both token
 * requests run through send_token_request, whose failures token_error maps to the errors users
 * see. A token answer is handed on after its ID token, the access token hash and the bearer rules
 * have passed. Nothing is stored here, so the caller keeps the subject and nonce and passes them
 * to refresh_tokens.
 */
#include "auth/tokens.h"

#include "auth/encoding.h"
#include "base/ascii.h"
#include "base/sha256.h"
#include "http/form.h"
#include "json/read_into.h"
#include "json/record.h"

namespace talvo::auth {
namespace {

// Any member, known or not, may be named once only.
std::optional<TokenAnswer> read_token_answer(std::string_view text) {
  // The position in this table is the index the switch below receives, so both must change
  // together; expires_in, at index 4, is the default case. The flag marks a required member: an
  // answer without token_type is unreadable.
  static constexpr json::Field kFields[] = {{"access_token", true},
                                            {"token_type", true},
                                            {"refresh_token", false},
                                            {"id_token", false},
                                            {"expires_in", false}};
  TokenAnswer a;
  auto read = json::read_document(text, [&](json::Reader& r) {
    return json::read_object(r, "a token response", kFields, json::Strictness::lenient_unique,
                             [&](std::size_t i) -> json::Result<void> {
                               switch (i) {
                                 case 0: return json::read_into(r, a.access_token);
                                 case 1: return json::read_into(r, a.token_type);
                                 case 2: return json::read_into(r, a.refresh_token);
                                 case 3: return json::read_into(r, a.id_token);
                                 default: return json::read_into(r, a.expires_in);
                               }
                             });
  });
  if (!read) return std::nullopt;
  return a;
}

// The `error` member of an OAuth error response.
std::optional<std::string> read_error_answer(std::string_view text) {
  // Unlike token answers, an error answer may repeat unknown members, so
  // {"error":"invalid_grant","x":1,"x":1} still yields invalid_grant.
  static constexpr json::Field kFields[] = {{"error", true}};
  std::string error;
  auto read = json::read_document(text, [&](json::Reader& r) {
    return json::read_object(r, "an error response", kFields, json::Strictness::lenient,
                             [&](std::size_t) { return json::read_into(r, error); });
  });
  if (!read) return std::nullopt;
  return error;
}

// A missing header counts as JSON. Parameters and the blanks before them are cut first, so
// "Application/JSON ; charset=utf-8" is compared as "Application/JSON" and accepted.
bool json_content_type(std::optional<std::string_view> type) {
  if (!type) return true;
  std::string_view t = *type;
  t = t.substr(0, t.find(';'));
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return base::equals_ignoring_ascii_case(t, "application/json");
}

}  // namespace

std::expected<TokenAnswer, TokenRequestFailure> send_token_request(
    const SignInHttpClient& http, const http::Url& endpoint,
    const std::vector<std::pair<std::string, std::string>>& form) {
  using Kind = TokenRequestFailure::Kind;
  http::Request request{"POST",
                        endpoint.serialize(),
                        {{"Content-Type", "application/x-www-form-urlencoded"}, {"Accept", "application/json"}},
                        http::form_serialize(form)};
  auto response = send_to_issuer(http, request);
  if (!response) {
    // A phrase means the send was refused for a stated reason, which token_error reports as a
    // protocol error. Without one, the failure becomes a network error.
    if (response.error().text) return std::unexpected(TokenRequestFailure{Kind::transport, {}, response.error().text});
    return std::unexpected(TokenRequestFailure{Kind::transport, {}, std::nullopt});
  }
  if (response->status < 200 || response->status > 299) {
    // An empty error body ends as a network error, while a body without a readable `error` text
    // ends as a protocol error. The content type plays no part for error statuses.
    if (response->body.empty()) return std::unexpected(TokenRequestFailure{Kind::other, {}, {}});
    auto error = read_error_answer(response->body);
    if (!error) return std::unexpected(TokenRequestFailure{Kind::unreadable, {}, {}});
    return std::unexpected(TokenRequestFailure{Kind::error_response, std::move(*error), {}});
  }
  if (!json_content_type(response->header("Content-Type")) || response->body.empty()) {
    return std::unexpected(TokenRequestFailure{Kind::other, {}, {}});
  }
  auto answer = read_token_answer(response->body);
  if (!answer) return std::unexpected(TokenRequestFailure{Kind::unreadable, {}, {}});
  return std::move(*answer);
}

base::Error token_error(const TokenRequestFailure& failure) {
  using Kind = TokenRequestFailure::Kind;
  switch (failure.kind) {
    case Kind::error_response:
      // This code alone tells the user to sign in again. Other codes, such as invalid_request,
      // become one fixed phrase, so the server's text is not shown.
      if (failure.error == "invalid_grant") return base::Error::of(AuthError::sign_in_expired());
      return base::Error::of(AuthError::protocol("the token request was rejected"));
    case Kind::transport:
      if (failure.text) return base::Error::of(AuthError::protocol(*failure.text));
      return base::Error::of(AuthError::network());
    case Kind::unreadable:
      return base::Error::of(AuthError::protocol("the token response is unreadable"));
    case Kind::other:
      break;
  }
  return base::Error::of(AuthError::network());
}

AuthResult<TokenGrant> check_bearer_token(const TokenAnswer& answer) {
  if (!base::equals_ignoring_ascii_case(answer.token_type, "bearer"))
    return fail_protocol("the access token is not a bearer token");
  if (answer.access_token.empty()) return fail_protocol("the access token is malformed");
  for (char c : answer.access_token) {
    // Accepts the visible ASCII characters from '!' to '~', so a space (0x20) or DEL (0x7F) fails.
    // Bytes from 0x80 up fail too: they are negative where char is signed, and above 0x7E where it
    // is not.
    if (c < 0x21 || c > 0x7E) return fail_protocol("the access token is malformed");
  }
  return TokenGrant{answer.access_token, answer.refresh_token, answer.expires_in};
}

AuthResult<PendingSignIn> authorization_url(std::shared_ptr<const DiscoveredIssuer> issuer,
                                            std::string_view redirect_uri) {
  auto redirect = http::Url::parse(redirect_uri);
  if (!redirect) return fail_protocol("invalid redirect URI");
  PendingSignIn p;
  p.pkce_verifier = base64url_encode(random_bytes(32));
  // S256 hashes the 43-character text of the verifier, not the 32 random bytes behind it, because
  // that text is what exchange_code sends.
  auto digest = base::sha256(p.pkce_verifier);
  std::string challenge = base64url_encode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  p.state = base64url_encode(random_bytes(16));
  p.nonce = base64url_encode(random_bytes(16));
  // The serialized form is kept because the exchange must repeat the redirect URI exactly as the
  // authorization request gave it.
  p.redirect_uri = redirect->serialize();

  http::Url url = issuer->authorization_endpoint;
  url.append_query_pair("response_type", "code");
  url.append_query_pair("client_id", issuer->client_id);
  url.append_query_pair("state", p.state);
  url.append_query_pair("code_challenge", challenge);
  url.append_query_pair("code_challenge_method", "S256");
  url.append_query_pair("redirect_uri", p.redirect_uri);
  url.append_query_pair("scope", "openid offline_access talvo:transcribe");
  url.append_query_pair("nonce", p.nonce);
  p.url = url.serialize();
  // Moved last, since the pointer is null afterwards and the lines above still read through it.
  p.client = std::move(issuer);
  return p;
}

AuthResult<SignInTokens> exchange_code(const PendingSignIn& pending, std::string_view code,
                                       const SignInHttpClient& http) {
  const DiscoveredIssuer& issuer = *pending.client;
  auto answer = send_token_request(http, issuer.token_endpoint,
                                   {{"grant_type", "authorization_code"},
                                    {"code", std::string(code)},
                                    {"code_verifier", pending.pkce_verifier},
                                    {"redirect_uri", pending.redirect_uri},
                                    {"client_id", issuer.client_id}});
  if (!answer) return std::unexpected(token_error(answer.error()));
  // The first sign-in takes its subject from the ID token, so one is required here, whereas
  // refresh_tokens accepts an answer without it.
  if (!answer->id_token) return fail_protocol("no ID token was issued");
  auto id = verify_id_token(*answer->id_token, issuer.keys, issuer.issuer, issuer.client_id, NonceRule::required,
                            pending.nonce, std::chrono::system_clock::now());
  if (!id) return std::unexpected(id.error());
  // Runs after the signature check, so the hash compared with the access token comes from verified
  // claims. An ID token that carries no hash passes.
  if (auto h = check_access_token_hash(*id, issuer.keys, answer->access_token); !h) return std::unexpected(h.error());
  auto grant = check_bearer_token(*answer);
  if (!grant) return std::unexpected(grant.error());
  if (!grant->refresh_token) return fail_protocol("no refresh token was issued; enable offline_access");
  // The nonce travels with the result because a later refresh may return an ID token that repeats
  // it.
  return SignInTokens{std::move(*grant), id->subject, pending.nonce};
}

AuthResult<TokenGrant> refresh_tokens(const DiscoveredIssuer& issuer, std::string_view refresh_token,
                                      std::string_view subject, std::string_view nonce, const SignInHttpClient& http) {
  auto answer = send_token_request(
      http, issuer.token_endpoint,
      {{"grant_type", "refresh_token"}, {"refresh_token", std::string(refresh_token)}, {"client_id", issuer.client_id}});
  if (!answer) return std::unexpected(token_error(answer.error()));
  // A refresh may omit the ID token. If one is present, it must name the same subject, and its
  // nonce is compared if it has one.
  if (answer->id_token) {
    auto id = verify_id_token(*answer->id_token, issuer.keys, issuer.issuer, issuer.client_id,
                              NonceRule::when_present, nonce, std::chrono::system_clock::now());
    if (!id) return std::unexpected(id.error());
    if (id->subject != subject) return fail_protocol("the refreshed identity changed");
    if (auto h = check_access_token_hash(*id, issuer.keys, answer->access_token); !h) {
      return std::unexpected(h.error());
    }
  }
  // The grant may lack a refresh token, which is no error here, so the caller has to handle an
  // empty one.
  return check_bearer_token(*answer);
}

}  // namespace talvo::auth
