#include "auth/issuer_http.h"

#include <gtest/gtest.h>

#include "auth/testing/stand_in_peers.h"

namespace talvo::auth {
namespace {

using testing::provider;

SignInHttpClient issuer_client() {
  auto client = sign_in_http_client(*http::Url::parse(provider().issuer));
  EXPECT_TRUE(client.has_value());
  return std::move(*client);
}

// Gives "status 404" for an answer, the phrase for a refusal, and "transport" for an error that
// carries no phrase.
std::string send_error(const SignInHttpClient& client, const std::string& url) {
  auto r = send_to_issuer(client, {"GET", url, {}, {}});
  if (r) return "status " + std::to_string(r->status);
  return r.error().text.value_or("transport");
}

TEST(IssuerHttp, RefusesEveryUrlOutsideTheOriginWithoutSendingAByte) {
  auto client = issuer_client();
  const std::string& issuer = provider().issuer;
  std::string port = issuer.substr(issuer.rfind(':') + 1);
  // Reading the counter is itself a request that the provider counts, hence the one extra expected
  // at the end.
  long before = provider().counter("requests");
  // The first three rows each change a single part of the origin: host name, scheme, port.
  // "localhost" is refused although it usually resolves to the same machine, since origins are
  // compared as text and not by address.
  struct Case {
    std::string url;
    std::string expected;
  } cases[] = {
      {"https://localhost:" + port + "/jwks", "endpoint is outside the configured origin"},
      {"http://127.0.0.1:" + port + "/jwks", "endpoint is outside the configured origin"},
      {"https://127.0.0.1:1/jwks", "endpoint is outside the configured origin"},
      {"mailto:someone@example.com", "endpoint is outside the configured origin"},
      {"not a url", "invalid endpoint URL"},
  };
  for (const auto& c : cases) EXPECT_EQ(send_error(client, c.url), c.expected) << c.url;
  // Only the statistics request itself reached the provider.
  EXPECT_EQ(provider().counter("requests"), before + 1);
}

TEST(IssuerHttp, ReturnsEveryStatusAsItIsAndFollowsNoRedirect) {
  auto client = issuer_client();
  // A followed redirect would show the status of its target instead of 302.
  EXPECT_EQ(send_error(client, provider().issuer + "/redirect"), "status 302");
  auto missing = get_issuer_json(client, provider().issuer + "/no-such-document");
  // A 404 counts as success for get_issuer_json, so callers must look at the status themselves.
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(missing->status, 404);
}

TEST(IssuerHttp, CapsBodiesAt256KiB) {
  auto client = issuer_client();
  // The cap is inclusive: 262144 bytes pass and 262145 do not.
  auto exact = send_to_issuer(client, {"GET", provider().issuer + "/big?n=262144", {}, {}});
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->body.size(), 262144u);
  // The stand-in announces the length, so the larger body is refused from its head.
  EXPECT_EQ(send_error(client, provider().issuer + "/big?n=262145"), "response is too large");
  auto via_json = get_issuer_json(client, provider().issuer + "/big?n=300000");
  ASSERT_FALSE(via_json.has_value());
  EXPECT_EQ(via_json.error().message(), "Sign-in could not be verified: response is too large.");
}

TEST(IssuerHttp, PlainHttpToAnOriginOffLoopbackIsATransportFailure) {
  // Creating the client succeeds; the HTTPS-only option takes effect at the first send.
  auto client = sign_in_http_client(*http::Url::parse("http://10.255.255.1"));
  ASSERT_TRUE(client.has_value());
  EXPECT_EQ(send_error(*client, "http://10.255.255.1/x"), "transport");
  auto json = get_issuer_json(*client, "http://10.255.255.1/x");
  ASSERT_FALSE(json.has_value());
  // The missing phrase is what makes get_issuer_json report Network and not a protocol error.
  EXPECT_EQ(auth_error_of(json.error()).kind(), AuthError::Kind::Network);
}

TEST(IssuerHttp, LoopbackHttpOriginsWorkAndIgnoreProxies) {
  // The service stand-in speaks plain HTTP on 127.0.0.1; a proxy variable would break the request.
  setenv("http_proxy", "http://10.255.255.1:9", 1);
  auto client = sign_in_http_client(*http::Url::parse(provider().service));
  ASSERT_TRUE(client.has_value());
  // A 404 proves that the service answered, which a request sent through the proxy address could
  // not show.
  EXPECT_EQ(send_error(*client, provider().service + "/nothing"), "status 404");
  // The environment belongs to the whole process, so a variable left set would reach tests that
  // run later.
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace talvo::auth
