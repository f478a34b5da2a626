/*
 * Checks the configuration rules through tables of inputs and exact results. Most cases pass
 * values straight to the checks, so that only one test has to touch the process environment. The
 * expected sentences are spelled out in full, so a change of wording in the checks must be made
 * here too.
 */
#include "auth/testing/outcome.h"
#include "auth/config.h"

#include <gtest/gtest.h>

namespace talvo::auth {
namespace {

// Folds success and failure into one text, so a table row needs a single expected string: "issuer
// client_id" when accepted, the error sentence when refused.
std::string outcome(const std::optional<std::string>& issuer, const std::optional<std::string>& client) {
  auto c = clerk_config_from(issuer, client, "https://api.talvo.example");
  return c ? c->issuer + " " + c->client_id : c.error().message();
}

// The accepted rows show trimming, also of white space beyond ASCII, the host in lower case, port
// 443 dropped and port 8443 kept. In the refused rows a doubled slash, a bare "?" or "#" and a
// user name each break the origin-only rule.
TEST(ClerkConfig, ChecksAndNormalisesTheIssuer) {
  const std::string id = "abcdEFGH12345678";
  const std::string origin_only = "TALVO_CLERK_ISSUER must be only the Clerk Frontend API origin.";
  struct Case {
    std::string issuer, expected;
  } cases[] = {
      {"  https://Clerk.Example.COM:443/ \n", "https://clerk.example.com " + id},
      {"https://clerk.example.com", "https://clerk.example.com " + id},
      {"https://clerk.example.com:8443", "https://clerk.example.com:8443 " + id},
      {"\xC2\xA0https://clerk.example.com\xE2\x80\x83", "https://clerk.example.com " + id},
      {"https://clerk.example.com//", origin_only},
      {"https://clerk.example.com/path", origin_only},
      {"https://clerk.example.com/?", origin_only},
      {"https://clerk.example.com/#", origin_only},
      {"https://user@clerk.example.com", origin_only},
      {"https://user:pw@clerk.example.com", origin_only},
      {"http://clerk.example.com", "TALVO_CLERK_ISSUER requires HTTPS."},
      {"clerk.example.com", "TALVO_CLERK_ISSUER must be an absolute URL."},
      {"", "TALVO_CLERK_ISSUER must be an absolute URL."},
  };
  // The input is printed on failure, since the rows share one assertion.
  for (const auto& c : cases) EXPECT_EQ(outcome(c.issuer, id), c.expected) << c.issuer;
}

// The length limit is tested on both sides, 256 accepted and 257 refused. Blank ids are malformed,
// while an unset or non-UTF-8 value asks the user to set the variable. The row with "not a url"
// and no client id pins the order: presence of both comes before the form of either.
TEST(ClerkConfig, ChecksTheClientIdAndReportsMissingVariablesFirst) {
  const std::string issuer = "https://clerk.example.com";
  const std::string bad = "TALVO_CLERK_CLIENT_ID must be a Clerk OAuth client ID.";
  struct Case {
    std::optional<std::string> issuer, client;
    std::string expected;
  } cases[] = {
      {issuer, std::string(256, 'a'), issuer + " " + std::string(256, 'a')},
      {issuer, " a.b_c-D9 ", issuer + " a.b_c-D9"},
      {issuer, std::string(257, 'a'), bad},
      {issuer, "a b", bad},
      {issuer, "a+b", bad},
      {issuer, "", bad},
      {issuer, "  ", bad},
      {std::nullopt, std::nullopt, "Set TALVO_CLERK_ISSUER to your Clerk Frontend API URL for sign-in."},
      {"not a url", std::nullopt,
       "Set TALVO_CLERK_CLIENT_ID to the Clerk public OAuth application's client ID."},
      {"\xFF", "abc", "Set TALVO_CLERK_ISSUER to your Clerk Frontend API URL for sign-in."},
      {issuer, "\xFF", "Set TALVO_CLERK_CLIENT_ID to the Clerk public OAuth application's client ID."},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.issuer, c.client), c.expected) << c.client.value_or("(unset)");
}

TEST(ClerkConfig, ReadsTheEnvironment) {
  setenv("TALVO_CLERK_ISSUER", "https://CLERK.example.com/", 1);
  setenv("TALVO_CLERK_CLIENT_ID", "client-1", 1);
  auto config = clerk_config_from_env("https://api.talvo.example");
  // Unset before the assertions, because a failing ASSERT_TRUE leaves the test at once and would
  // leak the values into later tests. The last check also needs them gone.
  unsetenv("TALVO_CLERK_ISSUER");
  unsetenv("TALVO_CLERK_CLIENT_ID");
  ASSERT_TRUE(config.has_value());
  EXPECT_EQ(*config, (ClerkConfig{"https://clerk.example.com", "client-1", "https://api.talvo.example"}));
  // With both variables missing, the issuer is the one reported.
  EXPECT_EQ(testing::failure_text(clerk_config_from_env("x")),
            "Set TALVO_CLERK_ISSUER to your Clerk Frontend API URL for sign-in.");
}

// The rows cover the whole 127/8 block and a bracketed ::1. A host name, an IPv4-mapped address
// and a URL without a host are all refused, even where they would lead to or mention the local
// machine.
TEST(ClerkConfig, LoopbackMeansAnIpLiteralOnTheLoopbackInterface) {
  struct Case {
    std::string url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1:8080", true}, {"https://127.8.9.10", true},      {"http://[::1]:3000", true},
      {"http://localhost", false},     {"http://[::ffff:127.0.0.1]", false}, {"http://10.0.0.1", false},
      {"mailto:a@127.0.0.1", false},
  };
  // The parse result is dereferenced unchecked, so a new row must hold a URL that parses.
  for (const auto& c : cases) EXPECT_EQ(is_loopback_url(*http::Url::parse(c.url)), c.loopback) << c.url;
}

}  // namespace
}  // namespace talvo::auth
