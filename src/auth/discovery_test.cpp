/*
 * Runs discovery against a local test provider whose answers are bent by JSON switches, and checks
 * the resulting record or the exact error. The provider is shared by all tests in the fixture, so
 * its state is reset before each one. The last test needs no provider and feeds text straight to
 * the document reader.
 */
#include "auth/discovery.h"

#include <gtest/gtest.h>

#include "auth/testing/stand_in_peers.h"

namespace talvo::auth {
namespace {

using testing::provider;

class Discovery : public ::testing::Test {
 protected:
  // Clears switches left by the previous test, which would otherwise change the answers in this
  // one.
  void SetUp() override { provider().control(R"({"reset": true})"); }

  AuthResult<std::shared_ptr<const DiscoveredIssuer>> discover(const std::string& issuer) {
    // The client is built for the provider's own issuer and not for the argument, so that a
    // malformed issuer such as "::" still reaches discover_issuer.
    auto client = sign_in_http_client(*http::Url::parse(provider().issuer));
    EXPECT_TRUE(client.has_value());
    return discover_issuer(issuer, "talvo-desktop", *client);
  }
  // Applies the switches to a freshly reset provider, runs discovery and gives "kind: message", or
  // "success" so that a wrongly accepted case shows up as a plain mismatch.
  std::string failure(const std::string& switches) {
    // Dropping the first character removes the opening brace, so the reset goes in front:
    // {"methods": []} becomes {"reset": true, "methods": []}. The switches must therefore be a
    // non-empty object that starts with its brace.
    provider().control(R"({"reset": true, )" + switches.substr(1));
    auto found = discover(provider().issuer);
    if (found) return "success";
    return std::string(auth_error_of(found.error()).name()) + ": " + found.error().message();
  }
};

TEST_F(Discovery, SetsUpTheClientFromAVerifiedDocument) {
  auto found = discover(provider().issuer);
  ASSERT_TRUE(found.has_value()) << found.error().message();
  const DiscoveredIssuer& d = **found;
  EXPECT_EQ(d.issuer, provider().issuer);
  EXPECT_EQ(d.client_id, "talvo-desktop");
  EXPECT_EQ(d.token_endpoint.serialize(), provider().issuer + "/token");
  EXPECT_EQ(d.authorization_endpoint.serialize(), provider().issuer + "/authorize");
  // The EC key of the set is skipped; the RSA key is kept.
  ASSERT_EQ(d.keys.keys.size(), 1u);
  EXPECT_EQ(d.keys.keys[0].kid, "k1");
  // By default the document does not promise an `iss` in the callback, so none is demanded.
  EXPECT_FALSE(d.response_issuer.has_value());

  // Changes one switch without a reset; the record found earlier is unaffected, and a second
  // discovery picks up the new answer.
  provider().control(R"({"require_iss": true})");
  auto strict = discover(provider().issuer);
  ASSERT_TRUE(strict.has_value());
  EXPECT_EQ((*strict)->response_issuer, provider().issuer);
}

// Each row breaks one rule and leaves the rest of the provider's answers in order, so the message
// shows which check refused it.
TEST_F(Discovery, HoldsTheProviderToItsRules) {
  const std::string issuer = provider().issuer;
  const std::string port = issuer.substr(issuer.rfind(':') + 1);
  // A valid port that is sure to differ from the provider's: 1, or 2 if the provider itself runs
  // on 1.
  const std::string other_port = std::to_string(std::stoi(port) == 1 ? 2 : 1);
  const std::string mismatch = "Protocol: Sign-in could not be verified: discovery issuer does not match the configured issuer.";
  const std::string outside = "Protocol: Sign-in could not be verified: a discovered endpoint is outside the issuer origin.";
  const std::string no_pkce = "Protocol: Sign-in could not be verified: the issuer does not advertise PKCE S256.";
  const std::string unreadable = "Protocol: Sign-in could not be verified: unreadable discovery document.";
  struct Case {
    std::string switches, expected;
  } cases[] = {
      {R"({"discovery_issuer": ")" + issuer + R"(/"})", mismatch},
      {R"({"discovery_issuer": ")" + issuer.substr(0, 8) + "LOCALHOST" + issuer.substr(17) + R"("})", mismatch},
      {R"({"token_endpoint": "https://localhost:)" + port + R"(/token"})", outside},
      {R"({"jwks_uri": "https://127.0.0.1:)" + other_port + R"(/jwks"})", outside},
      {R"({"jwks_uri": "http://127.0.0.1:)" + port + R"(/jwks"})", outside},
      {R"({"jwks_uri": "not a url"})", outside},
      {R"({"methods": ["plain"]})", no_pkce},
      {R"({"methods": []})", no_pkce},
      {R"({"methods": ["s256"]})", no_pkce},
      {R"({"discovery_status": 404})",
       "Network: Could not reach the Talvo sign-in service. Check your connection and retry."},
      {R"({"discovery_body": "{\"issuer\": null}"})", unreadable},
      {R"({"jwks_body": "{\"keys\": 3}"})", "Protocol: Sign-in could not be verified: unreadable signing keys."},
      {R"({"jwks_body": "{\"other\": []}"})", "Protocol: Sign-in could not be verified: unreadable signing keys."},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.switches), c.expected) << c.switches;
}

TEST_F(Discovery, FetchesNoKeysForADocumentWithAForeignKeyAddress) {
  provider().control(R"({"jwks_uri": "https://localhost:1/jwks"})");
  // Read after the switch is set, so that setting it cannot add to the difference.
  long before = provider().counter("requests");
  EXPECT_FALSE(discover(provider().issuer).has_value());
  // The discovery request and the statistics request; no key request.
  EXPECT_EQ(provider().counter("requests"), before + 2);
}

// The issuer text is used as given, both for building the address and for the comparison.
TEST_F(Discovery, FindsTheDocumentUnderTheIssuerAsConfigured) {
  auto found = discover(provider().issuer + "/");
  ASSERT_FALSE(found.has_value());
  // The stand-in answers "<issuer>//.well-known/..." with its document, whose issuer
  // lacks the configured trailing slash: byte comparison, no normalisation.
  EXPECT_EQ(found.error().message(),
            "Sign-in could not be verified: discovery issuer does not match the configured issuer.");
  // This one fails while the issuer is parsed, before any request is made.
  auto bad = discover("::");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message(), "Sign-in could not be verified: invalid issuer.");
}

// Unknown members may hold anything, even null or nested values. A known member must have its own
// type and appear once, and the four texts are required. Text after the object or an array around
// it makes the document unreadable.
TEST(DiscoveryDocument, ReadsOnlyWellFormedDocuments) {
  const std::string base =
      R"("issuer":"https://a","authorization_endpoint":"https://a/x","token_endpoint":"https://a/t","jwks_uri":"https://a/k")";
  struct Case {
    std::string text;
    bool readable;
  } cases[] = {
      {"{" + base + "}", true},
      {" {" + base + R"(,"extra":{"deep":[1,{"x":null}]},"scopes_supported":null} )", true},
      {"{" + base + R"(,"code_challenge_methods_supported":["S256"],"authorization_response_iss_parameter_supported":true})", true},
      {"{" + base + R"(,"issuer":"https://a"})", false},
      {"{" + base + R"(,"code_challenge_methods_supported":null})", false},
      {"{" + base + R"(,"authorization_response_iss_parameter_supported":"yes"})", false},
      {R"({"issuer":"https://a","authorization_endpoint":"https://a/x","token_endpoint":"https://a/t"})", false},
      {"{" + base + "} x", false},
      {"[" + base + "]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_metadata(c.text).has_value(), c.readable) << c.text;
  auto m = read_metadata("{" + base + R"(,"code_challenge_methods_supported":["plain","S256"]})");
  ASSERT_TRUE(m.has_value());
  // The methods are kept in document order, unfiltered; the demand for S256 belongs to
  // discover_issuer.
  EXPECT_EQ(m->code_challenge_methods_supported, (std::vector<std::string>{"plain", "S256"}));
  EXPECT_FALSE(m->authorization_response_iss_parameter_supported);
}

}  // namespace
}  // namespace talvo::auth
