/*
 * Pins down which values of TALVO_API_URL are accepted, how they are normalised, and which
 * sentence answers each refusal. Table tests pass values straight to api_origin_from, so no
 * environment variable is involved. Two further tests cover the cause kept behind an error and the
 * recognition of loopback hosts.
 */
#include "transcription/api_origin.h"

#include <gtest/gtest.h>

namespace talvo::transcription {
namespace {

// The sentences are spelled out again here, so a change of wording in the code under test fails
// these tests.
constexpr std::string_view kNotAbsolute = "TALVO_API_URL must be an absolute URL.";
constexpr std::string_view kNeedsHttps =
    "TALVO_API_URL requires HTTPS, except for a loopback IP during local development.";
constexpr std::string_view kOriginOnly =
    "TALVO_API_URL must contain only the API origin, without credentials, path, query, or fragment.";

TEST(ApiOrigin, AcceptedValuesAreNormalised) {
  // The rows cover lower-casing the host, dropping https's default port 443 but keeping 8443,
  // dropping the final "/", and plain http on 127/8 addresses and [::1].
  struct Case {
    std::string value;
    std::string origin;
  } cases[] = {
      {"https://API.Example.COM:443/", "https://api.example.com"},
      {"https://api.example.com:8443", "https://api.example.com:8443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.5.6.7", "http://127.5.6.7"},
      {"http://[::1]:9000/", "http://[::1]:9000"},
      {"https://127.0.0.1:4443", "https://127.0.0.1:4443"},
  };
  for (const auto& c : cases) {
    auto origin = api_origin_from(c.value);
    // Stops the test at a refused value, since the next line dereferences the result.
    ASSERT_TRUE(origin.has_value()) << c.value << ": " << origin.error().message();
    EXPECT_EQ(*origin, c.origin) << c.value;
  }
}

TEST(ApiOrigin, RefusedValuesGiveTheirSentence) {
  // The scheme is judged before the other parts: the ftp row has a loopback host and still gets
  // the HTTPS sentence. An empty text is not the same as an unset variable and fails as not
  // absolute.
  struct Case {
    std::optional<std::string> value;
    std::string_view sentence;
  } cases[] = {
      {std::nullopt, "Set TALVO_API_URL to the Talvo API."},
      {"", kNotAbsolute},
      {"api.example.com", kNotAbsolute},
      {"http://localhost:8080", kNeedsHttps},
      {"http://192.168.1.5", kNeedsHttps},
      {"ftp://127.0.0.1", kNeedsHttps},
      {"mailto:ops@example.com", kNeedsHttps},
      {"https://api.example.com/v1", kOriginOnly},
      {"https://api.example.com/?", kOriginOnly},
      {"https://api.example.com/#", kOriginOnly},
      {"https://user@api.example.com", kOriginOnly},
      {"https://:secret@api.example.com", kOriginOnly},
  };
  for (const auto& c : cases) {
    auto origin = api_origin_from(c.value);
    ASSERT_FALSE(origin.has_value()) << c.value.value_or("(unset)");
    EXPECT_EQ(origin.error().message(), c.sentence) << c.value.value_or("(unset)");
  }
}

TEST(ApiOrigin, TheReasonIsKeptAsCauseNotInTheText) {
  auto unset = api_origin_from(std::nullopt);
  ASSERT_FALSE(unset.has_value());
  // The message is the outer sentence, and the single cause is the reason it was wrapped around.
  EXPECT_EQ(unset.error().causes().size(), 1u);
  auto relative = api_origin_from("/relative");
  ASSERT_FALSE(relative.has_value());
  EXPECT_EQ(relative.error().message(), kNotAbsolute);
  EXPECT_EQ(relative.error().causes().size(), 1u);
}

TEST(ApiOrigin, LoopbackOriginsBypassProxies) {
  EXPECT_TRUE(is_loopback_origin("http://127.0.0.1:80"));
  EXPECT_TRUE(is_loopback_origin("https://127.0.0.1:4443"));
  EXPECT_TRUE(is_loopback_origin("http://[::1]:9000"));
  // localhost is a name and not an IP literal, so it does not count as loopback even though it
  // usually resolves to one.
  EXPECT_FALSE(is_loopback_origin("https://localhost:4443"));
  EXPECT_FALSE(is_loopback_origin("https://api.example.com"));
}

}  // namespace
}  // namespace talvo::transcription
