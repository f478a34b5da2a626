/*
 * Pins down the wording and identity of sign-in errors, then the helpers around them: shortened
 * account ids, session keys, the checks made when an AuthClient is created, and base64url with
 * random bytes. Most tests run a table of inputs and expected results through one loop. The
 * creation test changes the process environment for a moment, so it must not run beside threads
 * that read it.
 */
#include "auth/auth_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "auth/auth_client.h"
#include "auth/encoding.h"
#include "base/sha256.h"

namespace talvo::auth {
namespace {

// The sentences users meet most, written out: a phrase or sentence carried by
// the error is shown in its place.
TEST(AuthError, ChosenSentencesAsUsersReadThem) {
  struct Case {
    AuthError error;
    std::string_view shown;
  } cases[] = {
      {AuthError::signed_out(), "Sign in to Talvo to continue."},
      {AuthError::session_expired(), "Talvo did not accept your session. Retry, or sign in again."},
      {AuthError::protocol("invalid logout URL"), "Sign-in could not be verified: invalid logout URL."},
      {AuthError::storage("Your saved sign-in is unreadable. Sign in again."),
       "Your saved sign-in is unreadable. Sign in again."},
      {AuthError::config("Invalid sign-in URL."), "Invalid sign-in URL."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.message(), c.shown);
    // Wrapping in base::Error must not change what the user reads.
    EXPECT_EQ(base::Error::of(c.error).message(), c.shown);
  }
}

// Every kind: one sentence and one name of its own, and the error is still
// found beneath the context a caller adds.
TEST(AuthError, EveryKindIsToldApartAndFoundBeneathContext) {
  // One error per enumerator; a new kind has to be added here by hand or it goes untested.
  const AuthError kinds[] = {
      AuthError::signed_out(), AuthError::sign_in_expired(), AuthError::session_expired(),
      AuthError::account_changed(), AuthError::cancelled(), AuthError::timed_out(),
      AuthError::denied(), AuthError::browser(), AuthError::network(),
      AuthError::storage("A."), AuthError::config("B."), AuthError::protocol("c"),
  };
  std::set<std::string> sentences;
  // Views are enough here because name() returns string literals, which outlive the set.
  std::set<std::string_view> names;
  for (const AuthError& e : kinds) {
    const std::string sentence = e.message();
    EXPECT_TRUE(sentence.ends_with('.')) << sentence;
    // insert reports false for a sentence already present, so two kinds sharing one fail here.
    EXPECT_TRUE(sentences.insert(sentence).second) << sentence;
    EXPECT_TRUE(names.insert(e.name()).second) << e.name();
    // Equality covers kind and text, so the added context must leave both untouched.
    EXPECT_EQ(auth_error_of(base::Error::of(e).context("outer")), e) << e.name();
  }
  // An error of another layer is shown as a storage failure with its own text.
  EXPECT_EQ(auth_error_of(base::Error("disk full")), AuthError::storage("disk full"));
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
  // Lengths count characters, not bytes: the last case has 11 two-byte letters and keeps the first
  // 5 and last 4, as the 16-character id does. Shorter ids show only their end, and an empty one
  // just the ellipsis.
  for (const auto& c : cases) EXPECT_EQ(short_account_id(c.account), c.shown) << c.account;

  ClerkConfig a{"https://clerk.example.com", "client", "https://api.example"};
  ClerkConfig b = a;
  b.client_id = "client2";
  // The key is the hash of a version line, issuer, client id and API address joined by newlines,
  // so a change in any of them gives another key. SHA-256 has 32 bytes, hence 64 hex digits.
  EXPECT_EQ(session_key(a), base::sha256_hex("talvo-session-v1\nhttps://clerk.example.com\nclient\nhttps://api.example"));
  EXPECT_NE(session_key(a), session_key(b));
  EXPECT_EQ(session_key(a).size(), 64u);
}

TEST(AuthClientHelpers, CreationChecksTheConfigurationAgain) {
  // A usable data folder, so that only the configuration can make creation fail in the table
  // below.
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
  // The old value was copied first, since the pointer from getenv need not survive this call.
  unsetenv("HOME");
  auto no_home = AuthClient::create({"https://clerk.example.com", "client", "https://api.example"});
  // Restored before the ASSERT, which would leave the test at once and let later tests run without
  // HOME.
  setenv("HOME", home.c_str(), 1);
  ASSERT_FALSE(no_home.has_value());
  EXPECT_EQ(auth_error_of(no_home.error()), AuthError::storage("HOME is not set."));
}

TEST(Base64Url, EncodesWithoutPaddingAndDecodesStrictly) {
  struct Case {
    std::string bytes, text;
  } cases[] = {{"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xFB\xFF", "-_8"}};
  // The last case needs both characters that differ from plain base64: FB FF splits into 62, 63
  // and 60, which is "-_8".
  for (const auto& c : cases) {
    EXPECT_EQ(base64url_encode(c.bytes), c.text);
    EXPECT_EQ(base64url_decode(c.text), c.bytes);
  }
  // Refused in turn: padding, a lone character with only 6 bits, leftover bits that are not zero
  // ("Zg" is the one spelling of "f"), and the two characters of the plain alphabet.
  for (const char* bad : {"Zg==", "Z", "Zh", "Zm+v", "Zm/v"}) EXPECT_EQ(base64url_decode(bad), std::nullopt) << bad;
  EXPECT_EQ(random_bytes(16).size(), 16u);
  EXPECT_NE(random_bytes(16), random_bytes(16));
}

}  // namespace
}  // namespace talvo::auth
