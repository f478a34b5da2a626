/*
 * Fixes the exact text a session is stored as, and the bounds of what is accepted when it is read
 * back. Key order is free and a plain array of the values is read too, but missing, repeated, null
 * and out-of-range values are refused.
 */
#include "auth/stored_session.h"

#include <gtest/gtest.h>

namespace talvo::auth {
namespace {

// The quote inside the refresh token makes both directions go through JSON escaping.
const StoredSession kSession{1, "https://issuer.example", "client1234567890", "https://api.example",
                             "user_9", "n-once", "r\"efresh"};

TEST(StoredSession, WrittenCompactAndReadBack) {
  const std::string text = kSession.to_json();
  EXPECT_EQ(text, R"({"version":1,"issuer":"https://issuer.example","client_id":"client1234567890",)"
                  R"("api_origin":"https://api.example","subject":"user_9","nonce":"n-once","refresh_token":"r\"efresh"})");
  EXPECT_EQ(StoredSession::from_json(text).value(), kSession);
  EXPECT_EQ(StoredSession::from_json(text + " \n").value(), kSession);
}

TEST(StoredSession, ReaderRules) {
  const std::string reversed =
      R"({"refresh_token":"r\"efresh","nonce":"n-once","subject":"user_9","api_origin":"https://api.example",)"
      R"("client_id":"client1234567890","issuer":"https://issuer.example","version":1})";
  EXPECT_EQ(StoredSession::from_json(reversed).value(), kSession);
  // In an array the values are matched by position, in the order in which to_json writes the keys.
  const std::string array =
      R"([1,"https://issuer.example","client1234567890","https://api.example","user_9","n-once","r\"efresh"])";
  EXPECT_EQ(StoredSession::from_json(array).value(), kSession);

  // Holds everything after the version, closing brace included, so a case that puts an issuer
  // before it carries that key twice.
  const std::string tail = R"("issuer":"i","client_id":"c","api_origin":"a","subject":"s","nonce":"n","refresh_token":"r"})";
  struct Case {
    std::string text;
    bool reads;
  };
  // Version 2 reads because the number is not compared with 1. 4294967296 is one more than 32 bits
  // can hold, and 1.0 is refused although its value is whole.
  const Case cases[] = {
      {R"({"version":2,)" + tail, true},
      {R"({"version":1,"extra":{"a":[1,{"b":[]}]},)" + tail, true},
      {R"({"version":"1",)" + tail, false},
      {R"({"version":-1,)" + tail, false},
      {R"({"version":1.0,)" + tail, false},
      {R"({"version":4294967296,)" + tail, false},
      {R"({"version":1,"issuer":"x",)" + tail, false},
      {R"({"version":1,"issuer":"i","client_id":"c","api_origin":"a","subject":"s","refresh_token":"r"})", false},
      {R"({"version":1,"issuer":"i","client_id":"c","api_origin":"a","subject":"s","nonce":null,"refresh_token":"r"})", false},
      {array.substr(0, array.size() - 1) + R"(,"eighth"])", false},
      {array.substr(0, array.size() - 1) + ",]", false},
      {R"({"version":1,)" + tail + "}", false},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredSession::from_json(c.text).has_value(), c.reads) << c.text;
}

}  // namespace
}  // namespace talvo::auth
