#include "auth/tokens.h"

#include <gtest/gtest.h>

#include <set>

#include "auth/testing/stand_in_peers.h"
#include "http/form.h"

namespace talvo::auth {
namespace {

using testing::provider;
constexpr std::string_view kTokenSubject = "user_2abcdefghijkLMNOP";
constexpr std::string_view kRedirect = "http://127.0.0.1:4321/callback";

// Switches after a reset, as one JSON object.
std::string reset_then(const std::string& switches) {
  // Drops the opening brace of `switches` and splices the rest in: {"no_nonce": true} becomes
  // {"reset": true, "no_nonce": true}. An empty object is handled apart because splicing it would
  // leave a trailing comma, which is not valid JSON.
  return switches == "{}" ? R"({"reset": true})" : R"({"reset": true, )" + switches.substr(1);
}

// Joins the error's kind and its full message, so a table row checks both, as in "Network: Could
// not reach ...".
std::string shown(const base::Error& e) { return std::string(auth_error_of(e).name()) + ": " + e.message(); }

// Holds a client and a discovered issuer for each test. Both are filled in SetUp, because creating
// them can fail and a failed ASSERT there keeps the test body from running.
class Tokens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes before discovery so that switches left by an earlier test cannot affect the
    // issuer data.
    provider().control(R"({"reset": true})");
    auto client = sign_in_http_client(*http::Url::parse(provider().issuer));
    ASSERT_TRUE(client.has_value());
    http_.emplace(std::move(*client));
    auto found = discover_issuer(provider().issuer, "talvo-desktop", *http_);
    ASSERT_TRUE(found.has_value()) << found.error().message();
    issuer_ = *found;
  }

  // What the browser would do: open the authorization address and take the code from the redirect.
  std::string authorize(const PendingSignIn& pending) {
    // The redirect itself is the wanted answer: its Location holds the code, and nothing needs to
    // listen at the callback address.
    auto r = provider().client().send({"GET", pending.url, {}, {}});
    EXPECT_TRUE(r && r->status == 302);
    auto location = http::Url::parse(std::string(r->header("Location").value_or("")));
    EXPECT_TRUE(location.has_value());
    for (auto& [k, v] : http::form_parse(location->query().value_or(""))) {
      if (k == "code") return v;
    }
    // ASSERT macros need a function returning void, so this helper records a failure and returns
    // an empty code instead.
    ADD_FAILURE() << "no code in the redirect";
    return {};
  }

  AuthResult<SignInTokens> sign_in_with(const std::string& switches) {
    // The switches are set before the authorization request, so they cover it as well as the
    // exchange. Discovery has already run without them in SetUp.
    provider().control(reset_then(switches));
    auto pending = authorization_url(issuer_, kRedirect);
    EXPECT_TRUE(pending.has_value());
    std::string code = authorize(*pending);
    return exchange_code(*pending, code, *http_);
  }

  std::optional<SignInHttpClient> http_;
  std::shared_ptr<const DiscoveredIssuer> issuer_;
};

TEST_F(Tokens, TheAuthorizationAddressCarriesTheEightParametersInOrder) {
  auto pending = authorization_url(issuer_, kRedirect);
  ASSERT_TRUE(pending.has_value());
  auto url = http::Url::parse(pending->url);
  ASSERT_TRUE(url.has_value());
  // Compares origin and path alone, leaving the query to the checks below.
  EXPECT_EQ(url->origin_text() + url->path(), provider().issuer + "/authorize");
  auto pairs = http::form_parse(url->query().value_or(""));
  std::vector<std::string> names;
  for (const auto& [k, v] : pairs) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"response_type", "client_id", "state", "code_challenge",
                                             "code_challenge_method", "redirect_uri", "scope", "nonce"}));
  // The map drops repeated names, which is harmless because the exact list of names was compared
  // first.
  std::map<std::string, std::string> q(pairs.begin(), pairs.end());
  EXPECT_EQ(q["response_type"], "code");
  EXPECT_EQ(q["client_id"], "talvo-desktop");
  EXPECT_EQ(q["code_challenge_method"], "S256");
  EXPECT_EQ(q["redirect_uri"], kRedirect);
  EXPECT_EQ(q["scope"], "openid offline_access talvo:transcribe");
  EXPECT_EQ(q["state"], pending->state);
  EXPECT_EQ(q["nonce"], pending->nonce);
  // Unpadded base64url carries 6 bits per character: 16 bytes are 128 bits and need 22 characters,
  // while 32 bytes are 256 bits and need 43. The SHA-256 challenge is also 32 bytes, hence 43
  // again.
  EXPECT_EQ(pending->state.size(), 22u);
  EXPECT_EQ(pending->nonce.size(), 22u);
  EXPECT_EQ(pending->pkce_verifier.size(), 43u);
  EXPECT_EQ(q["code_challenge"].size(), 43u);
  EXPECT_FALSE(authorization_url(issuer_, "not a uri").has_value());
}

TEST_F(Tokens, EveryAuthorizationRequestDrawsFreshValues) {
  std::set<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    auto p = authorization_url(issuer_, kRedirect);
    ASSERT_TRUE(p.has_value());
    for (const auto& v : {p->state, p->nonce, p->pkce_verifier}) {
      // One set collects all three kinds of value over four rounds, so a repeat among the twelve
      // fails, even between a state and a nonce.
      EXPECT_TRUE(seen.insert(v).second);
      // The alphabet is that of base64url: '-' and '_' stand in for '+' and '/', and a padding '='
      // would fail.
      EXPECT_EQ(v.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                std::string::npos);
    }
  }
}

TEST_F(Tokens, TheCodeExchangeYieldsTheAccountAndTokens) {
  auto tokens = sign_in_with("{}");
  ASSERT_TRUE(tokens.has_value()) << tokens.error().message();
  EXPECT_EQ(tokens->subject, kTokenSubject);
  EXPECT_TRUE(tokens->grant.refresh_token.has_value());
  EXPECT_EQ(tokens->grant.expires_in, 3600u);
  EXPECT_FALSE(tokens->grant.access_token.empty());
}

TEST_F(Tokens, EveryFaultOfTheCodeExchangeIsItsError) {
  const std::string p = "Protocol: Sign-in could not be verified: ";
  const std::string network = "Network: Could not reach the Talvo sign-in service. Check your connection and retry.";
  struct Case {
    // Each row pairs the provider's switches with the text of shown(). The token_raw rows replace
    // the answer's body, so they test reading apart from the ID token checks; a body that reads
    // well goes on to fail with "no ID token was issued". Both id_exp_offset rows expect expiry, 0
    // included, so no grace period is granted.
    std::string switches, expected;
  } cases[] = {
      {R"({"no_id_token": true})", p + "no ID token was issued."},
      {R"({"id_issuer": "https://127.0.0.1:1"})", p + "the ID token is from another issuer."},
      {R"({"wrong_audience": true})", p + "the ID token is for another client."},
      {R"({"extra_audience": true})", p + "the ID token is for another client."},
      {R"({"bad_signature": true})", p + "the ID token signature is invalid."},
      {R"({"id_alg": "HS256"})", p + "the ID token signature is invalid."},
      {R"({"id_exp_offset": 0})", p + "the ID token has expired."},
      {R"({"id_exp_offset": -30})", p + "the ID token has expired."},
      {R"({"no_nonce": true})", p + "the ID token nonce does not match."},
      {R"({"id_nonce": "another"})", p + "the ID token nonce does not match."},
      {R"({"bad_at_hash": true})", p + "the access token hash is invalid."},
      {R"({"token_type": "mac"})", p + "the access token is not a bearer token."},
      {R"({"access_token": "two words"})", p + "the access token is malformed."},
      {R"({"no_refresh_token": true})", p + "no refresh token was issued; enable offline_access."},
      {R"({"token_error": "invalid_grant"})", "SignInExpired: Your Talvo sign-in expired. Sign in again."},
      {R"({"token_error": "invalid_request"})", p + "the token request was rejected."},
      {R"({"oversized": true})", p + "response is too large."},
      {R"({"token_raw": "not json"})", p + "the token response is unreadable."},
      {R"({"token_raw": "{}", "token_raw_status": 400})", p + "the token response is unreadable."},
      {R"({"token_raw": "", "token_raw_status": 400})", network},
      {R"({"token_raw": "{\"access_token\":\"a\",\"token_type\":\"Bearer\"}", "token_raw_type": "text/plain"})",
       network},
      // What a token answer may hold: read answers go on to the ID-token check.
      {R"({"token_raw": "{\"access_token\":\"a\",\"token_type\":\"Bearer\",\"refresh_token\":null,\"expires_in\":null,\"x\":[{}]}"})",
       p + "no ID token was issued."},
      {R"({"token_raw": "{\"access_token\":\"a\",\"token_type\":\"Bearer\",\"x\":1,\"x\":1}"})",
       p + "the token response is unreadable."},
      {R"({"token_raw": "{\"access_token\":\"a\",\"token_type\":\"Bearer\",\"id_token\":null,\"id_token\":null}"})",
       p + "the token response is unreadable."},
      {R"({"token_raw": "{\"access_token\":null,\"token_type\":\"Bearer\"}"})", p + "the token response is unreadable."},
      {R"({"token_raw": "{\"access_token\":\"a\"}"})", p + "the token response is unreadable."},
      {R"({"token_raw": "[\"a\",\"Bearer\"]"})", p + "the token response is unreadable."},
      {R"({"token_raw": "{\"access_token\":\"a\",\"token_type\":\"Bearer\"} {}"})",
       p + "the token response is unreadable."},
      // Error answers: only `error` is read, and it must be a text.
      {R"({"token_raw": "{\"error\":\"invalid_grant\",\"x\":1,\"x\":1}", "token_raw_status": 400})",
       "SignInExpired: Your Talvo sign-in expired. Sign in again."},
      {R"({"token_raw": "{\"error\":null}", "token_raw_status": 400})", p + "the token response is unreadable."},
      {R"({"token_raw": "[\"invalid_grant\"]", "token_raw_status": 400})", p + "the token response is unreadable."},
  };
  for (const auto& c : cases) {
    // Every row runs a whole sign-in, so it has its own code and nonce and does not depend on the
    // row before.
    auto tokens = sign_in_with(c.switches);
    EXPECT_EQ(tokens ? std::string("success") : shown(tokens.error()), c.expected) << c.switches;
  }
  // An answer without at_hash passes that check.
  EXPECT_TRUE(sign_in_with(R"({"no_at_hash": true})").has_value());
}

TEST_F(Tokens, AForeignTokenEndpointIsNeverContacted) {
  // Works on a copy because the discovered issuer is shared and const. The copy's endpoint differs
  // from the provider's origin in host and port.
  auto foreign = std::make_shared<DiscoveredIssuer>(*issuer_);
  foreign->token_endpoint = *http::Url::parse("https://localhost:1/token");
  auto pending = authorization_url(foreign, kRedirect);
  ASSERT_TRUE(pending.has_value());
  // A made-up code is enough here, since the send is refused before a provider could judge it. The
  // refusal's phrase reaches the message through the transport failure.
  auto tokens = exchange_code(*pending, "code", *http_);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error().message(), "Sign-in could not be verified: endpoint is outside the configured origin.");
}

TEST_F(Tokens, RefreshChecksTheIdentityAndRotates) {
  auto tokens = sign_in_with("{}");
  ASSERT_TRUE(tokens.has_value());
  const std::string p = "Protocol: Sign-in could not be verified: ";
  struct Case {
    // The last three rows succeed: an ID token may be missing at a refresh, and so may its nonce.
    // A nonce that is present but different still fails.
    std::string switches, expected;
  } cases[] = {
      // The stand-in keeps the old token here, since a failed answer never reaches the client.
      {R"({"id_subject": "user_other", "keep_refresh_token": true})", p + "the refreshed identity changed."},
      {R"({"id_nonce": "another", "keep_refresh_token": true})", p + "the ID token nonce does not match."},
      {R"({"token_error": "invalid_grant"})", "SignInExpired: Your Talvo sign-in expired. Sign in again."},
      {R"({"token_error": "invalid_request"})", p + "the token request was rejected."},
      {R"({"refresh_without_id_token": true})", "success"},
      {R"({"no_nonce": true})", "success"},
      {R"({})", "success"},
  };
  // Holds the current refresh token across rows. A successful refresh replaces it, and the next
  // row must send the replacement.
  std::string refresh_token = *tokens->grant.refresh_token;
  for (const auto& c : cases) {
    provider().control(reset_then(c.switches));
    // The subject and nonce stay those of the first sign-in, however often the tokens have been
    // refreshed.
    auto grant = refresh_tokens(*issuer_, refresh_token, kTokenSubject, tokens->nonce, *http_);
    EXPECT_EQ(grant ? std::string("success") : shown(grant.error()), c.expected) << c.switches;
    if (grant && grant->refresh_token) {
      EXPECT_TRUE(*grant->refresh_token != refresh_token);  // compared without printing tokens
      refresh_token = *grant->refresh_token;
    }
  }
}

TEST(TokenAnswers, BearerAndErrorRules) {
  struct Case {
    // The values follow the member order of TokenAnswer: access token, type, refresh token,
    // lifetime, ID token. "abc!~" holds both ends of the accepted range, 0x21 and 0x7E, and
    // "a\x7f" lies one past the upper end.
    TokenAnswer answer;
    std::string expected;
  } cases[] = {
      {{"abc!~", "Bearer", "r", 60, {}}, "abc!~"},
      {{"abc", "bearer", {}, {}, {}}, "abc"},
      {{"abc", "MAC", {}, {}, {}}, "the access token is not a bearer token"},
      {{"", "Bearer", {}, {}, {}}, "the access token is malformed"},
      {{"a\x7f", "Bearer", {}, {}, {}}, "the access token is malformed"},
  };
  for (const auto& c : cases) {
    auto g = check_bearer_token(c.answer);
    // text() gives the bare phrase, without the "Sign-in could not be verified" wording that
    // message() adds.
    EXPECT_EQ(g ? g->access_token : auth_error_of(g.error()).text(), c.expected);
  }
  using K = TokenRequestFailure::Kind;
  // The same kind of failure gives two errors: with a phrase it is a protocol error that keeps the
  // phrase, and without one it is a network error.
  EXPECT_EQ(auth_error_of(token_error({K::transport, {}, "response is too large"})),
            AuthError::protocol("response is too large"));
  EXPECT_EQ(auth_error_of(token_error({K::transport, {}, std::nullopt})), AuthError::network());
  EXPECT_EQ(auth_error_of(token_error({K::other, {}, {}})), AuthError::network());
}

}  // namespace
}  // namespace talvo::auth
