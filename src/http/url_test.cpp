/*
 * Checks URL parsing, origin comparison and form encoding through their public functions. Most
 * checks run over tables of inputs and expected results, and the failing input is printed so a
 * broken row can be found.
 */
#include "http/url.h"

#include <gtest/gtest.h>

#include "http/form.h"

namespace talvo::http {
namespace {

TEST(Url, ParsesAndSerialisesLikeABrowser) {
  struct Case {
    std::string text, serialised;
  } cases[] = {
      {"  HTTPS://Clerk.EXAMPLE.com:443/ ", "https://clerk.example.com/"},
      {"https://clerk.example.com", "https://clerk.example.com/"},
      {"https://clerk.example.com:8443", "https://clerk.example.com:8443/"},
      {"http://127.0.0.1:80/a/./b/../c?x=1 2#f g", "http://127.0.0.1/a/c?x=1%202#f%20g"},
      {"https://user:pw@host/p", "https://user:pw@host/p"},
      {"https://[0:0:0:0:0:0:0:1]:8080/", "https://[::1]:8080/"},
      {"https://[::ffff:127.0.0.1]/", "https://[::ffff:7f00:1]/"},
      {"https://127.1/", "https://127.0.0.1/"},
      {"https://0x7f.0.0.1/", "https://127.0.0.1/"},
      {"https:\\\\host\\a", "https://host/a"},
      {"https://host//", "https://host//"},
      {"https://host/?", "https://host/?"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
  };
  for (const auto& c : cases) {
    auto url = Url::parse(c.text);
    // An ASSERT ends the test here, so the next line does not dereference an empty optional.
    ASSERT_TRUE(url.has_value()) << c.text;
    EXPECT_EQ(url->serialize(), c.serialised) << c.text;
  }
  // Among these, 99999 exceeds the port limit of 65535, "1http" starts with a digit, and 256 is
  // too large for a leading IPv4 part.
  for (const char* bad : {"", "clerk.example.com", "/path", "https://", "https://host:99999/", "https://ho st/",
                          "https://[::1/", "1http://x", "https://256.0.0.1/"}) {
    EXPECT_FALSE(Url::parse(bad).has_value()) << bad;
  }
}

// The two identical mailto texts are expected to differ, since opaque origins match nothing.
TEST(Url, OriginsCompareSchemeHostAndPort) {
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"https://a.example/x", "https://A.example:443/y?q", true},
      {"https://a.example", "http://a.example", false},
      {"https://a.example", "https://a.example:8443", false},
      {"https://a.example", "https://b.example", false},
      {"http://127.0.0.1:80", "http://127.0.0.1", true},
      {"mailto:x@a.example", "mailto:x@a.example", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Url::parse(c.a)->same_origin(*Url::parse(c.b)), c.same) << c.a << " " << c.b;
  }
  EXPECT_EQ(Url::parse("https://A.example:8443/p")->origin_text(), "https://a.example:8443");
}

TEST(FormEncoding, RoundTripsAndDecodesLikeBrowsers) {
  EXPECT_EQ(form_encode("a b+c/ä~*"), "a+b%2Bc%2F%C3%A4%7E*");
  // Lower-case hex digits are accepted, while "%zz" and the final "%" are no escapes and stay as
  // written.
  EXPECT_EQ(form_decode("a+b%2Bc%2f%C3%A4%zz%"), "a b+c/\xC3\xA4%zz%");
  EXPECT_EQ(form_decode("%FF"), "\xEF\xBF\xBD");
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The empty piece vanishes, "b" gets an empty value, only the first "=" splits "c=x=y", and an
  // empty name is kept.
  EXPECT_EQ(form_parse("a=1&&b&c=x=y&=z"), (Pairs{{"a", "1"}, {"b", ""}, {"c", "x=y"}, {"", "z"}}));
  Pairs pairs{{"scope", "openid offline_access"}, {"redirect_uri", "http://127.0.0.1:1/callback"}};
  EXPECT_EQ(form_parse(form_serialize(pairs)), pairs);
  auto url = Url::parse("https://a.example/authorize?x=1");
  url->append_query_pair("scope", "a b");
  EXPECT_EQ(url->serialize(), "https://a.example/authorize?x=1&scope=a+b");
}

}  // namespace
}  // namespace talvo::http
