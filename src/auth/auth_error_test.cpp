#include "auth/auth_error.h"

#include <gtest/gtest.h>

#include "auth/auth_client.h"
#include "auth/encoding.h"
#include "base/sha256.h"

namespace talvo::auth {
namespace {

TEST(AuthError, ShownTexts) {
  struct Case {
    AuthError error;
    std::string_view name, shown;
  } cases[] = {
      {AuthError::signed_out(), "SignedOut", "Sign in to Talvo to continue."},
      {AuthError::sign_in_expired(), "SignInExpired", "Your Talvo sign-in expired. Sign in again."},
      {AuthError::session_expired(), "SessionExpired", "Talvo did not accept your session. Retry, or sign in again."},
      {AuthError::account_changed(), "AccountChanged",
       "This recording belongs to another account. Make a new recording."},
      {AuthError::cancelled(), "Cancelled", "Sign-in cancelled."},
      {AuthError::timed_out(), "TimedOut", "Sign-in timed out. Click Sign in to try again."},
      {AuthError::denied(), "Denied", "Sign-in was declined in the browser."},
      {AuthError::browser(), "Browser", "Could not open your browser to sign in."},
      {AuthError::network(), "Network", "Could not reach the Talvo sign-in service. Check your connection and retry."},
      {AuthError::storage("Your saved sign-in is unreadable. Sign in again."), "Storage",
       "Your saved sign-in is unreadable. Sign in again."},
      {AuthError::config("Invalid sign-in URL."), "Config", "Invalid sign-in URL."},
      {AuthError::protocol("invalid logout URL"), "Protocol", "Sign-in could not be verified: invalid logout URL."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.name(), c.name);
    EXPECT_EQ(c.error.message(), c.shown);
    base::Error wrapped = base::Error::of(c.error);
    EXPECT_EQ(wrapped.message(), c.shown);
    EXPECT_EQ(auth_error_of(wrapped.context("outer")), c.error);
  }
}

TEST(AuthClientHelpers, ShortAccountIdsAndSessionKeys) {
  struct Case {
    std::string account, shown;
  } cases[] = {
      {"user_2abcdefghij", "user_\u2026ghij"},
      {"user_2abcd", "\u2026bcd"},
      {"ab", "\u2026ab"},
      {"", "\u2026"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6",
       "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\u2026\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6"},
  };
  for (const auto& c : cases) EXPECT_EQ(short_account_id(c.account), c.shown) << c.account;

  ClerkConfig a{"https://clerk.example.com", "client", "https://api.example"};
  ClerkConfig b = a;
  b.client_id = "client2";
  EXPECT_EQ(session_key(a), base::sha256_hex("talvo-session-v1\nhttps://clerk.example.com\nclient\nhttps://api.example"));
  EXPECT_NE(session_key(a), session_key(b));
  EXPECT_EQ(session_key(a).size(), 64u);
}

TEST(AuthClientHelpers, CreationChecksTheConfigurationAgain) {
  const std::expected<std::filesystem::path, base::Error> data(std::filesystem::temp_directory_path());
  struct Case {
    ClerkConfig config;
    std::string expected;
  } cases[] = {
      {{"not a url", "client", "https://api.example"}, "Config: Invalid sign-in URL."},
      {{"http://clerk.example.com", "client", "https://api.example"}, "Config: TALVO_CLERK_ISSUER requires HTTPS."},
      {{"https://clerk.example.com", "bad id", "https://api.example"},
       "Config: TALVO_CLERK_CLIENT_ID must be a Clerk OAuth client ID."},
      {{"https://clerk.example.com", "client", "::"}, "Config: Invalid sign-in URL."},
  };
  for (const auto& c : cases) {
    auto client = AuthClient::create(c.config, data);
    ASSERT_FALSE(client.has_value());
    EXPECT_EQ(std::string(auth_error_of(client.error()).name()) + ": " + client.error().message(), c.expected);
  }
  // The data folder's own failure, as the program meets it without HOME.
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("HOME");
  auto no_home = AuthClient::create({"https://clerk.example.com", "client", "https://api.example"});
  setenv("HOME", home.c_str(), 1);
  ASSERT_FALSE(no_home.has_value());
  EXPECT_EQ(auth_error_of(no_home.error()), AuthError::storage("HOME is not set."));
}

TEST(Base64Url, EncodesWithoutPaddingAndDecodesStrictly) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xFB\xFF", "-_8"}};
  for (const auto& c : cases) {
    EXPECT_EQ(base64url_encode(c.bytes), c.text);
    EXPECT_EQ(base64url_decode(c.text), c.bytes);
  }
  for (const char* bad : {"Zg==", "Z", "Zh", "Zm+v", "Zm/v"}) EXPECT_EQ(base64url_decode(bad), std::nullopt) << bad;
  EXPECT_EQ(random_bytes(16).size(), 16u);
  EXPECT_NE(random_bytes(16), random_bytes(16));
}

}  // namespace
}  // namespace talvo::auth
