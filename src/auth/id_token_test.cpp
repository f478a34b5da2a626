/*
 * Runs tables of hand-written JSON through verify_id_token and read_signing_keys and compares the
 * exact error or the number of keys kept. No token here verifies: the first test passes an empty
 * key set, so a well-formed token gets as far as the signature check and stops there. The phrase
 * that comes back therefore shows how far a token went, and the table pins the order of the checks
 * as well as their wording.
 */
#include "auth/id_token.h"

#include <gtest/gtest.h>

#include "auth/encoding.h"

namespace talvo::auth {
namespace {

// Takes raw JSON text, not a built object, so that rows can hold repeated members, wrong types and
// trailing text.
std::string part(const std::string& json) { return base64url_encode(json); }

// Tokens that fail before any key is needed, each with the phrase of the check that catches it.
TEST(IdToken, MalformedTokensAndClaimOrder) {
  const std::string rs = part(R"({"alg":"RS256","kid":"k1"})");
  // Matches the issuer, client and nonce passed below, so a row using these claims can fail only
  // by its header, its shape or its signature.
  const std::string good_claims = R"({"iss":"https://i.example","aud":"c","sub":"s","exp":99999999999,"nonce":"n"})";
  // Decodes as base64url, so rows get past the decoding of the third part and the signature phrase
  // comes from the signature check itself.
  const std::string sig = base64url_encode("not a signature");
  const std::string invalid = "the ID token is invalid";
  // Shape comes first, then issuer, audience and signature. An "exp" of "1" is invalid although
  // issuer and audience match, while 1e300 is a number and reaches the signature. A foreign issuer
  // is reported although "sub" and "exp" are absent. The audience ["c","d"] is refused even though
  // it contains "c". A repeated "x" spoils the claims, but a repeated "typ" in the header does
  // not.
  struct Case {
    std::string token, phrase;
  } cases[] = {
      {"only.two", invalid},
      {rs + "." + part(good_claims) + "." + sig + ".x.y", invalid},
      {part(R"({"alg":"none"})") + "." + part(good_claims) + ".", invalid},
      {part(R"({"alg":"RSA-OAEP","enc":"A256GCM"})") + "." + part(good_claims) + "." + sig, invalid},
      {rs + ".@@@." + sig, invalid},
      {rs + "." + part("[1]") + "." + sig, invalid},
      {rs + "." + part(R"({"iss":"https://i.example","iss":"https://i.example"})") + "." + sig, invalid},
      {rs + "." + part(R"({"iss":"https://i.example","aud":"c","x":1,"x":1})") + "." + sig, invalid},
      {rs + "." + part(R"({"iss":null,"aud":"c"})") + "." + sig, invalid},
      {rs + "." + part(R"({"iss":"https://i.example","aud":"c","exp":"1"})") + "." + sig, invalid},
      {rs + "." + part(R"({"iss":"https://i.example","aud":"c"} 1)") + "." + sig, invalid},
      {part(R"({"alg":"RS256","alg":"RS256"})") + "." + part(good_claims) + "." + sig, invalid},
      {part(R"({"alg":"RS256","enc":null})") + "." + part(good_claims) + "." + sig, invalid},
      {part(R"(["RS256"])") + "." + part(good_claims) + "." + sig, invalid},
      // Other header members may repeat.
      {part(R"({"alg":"RS256","typ":"JWT","typ":"JWT"})") + "." + part(good_claims) + "." + sig,
       "the ID token signature is invalid"},
      {rs + "." + part(R"({"iss":"https://other.example","aud":"c"})") + "." + sig, "the ID token is from another issuer"},
      {rs + "." + part(R"({"iss":"https://i.example","aud":["c","d"]})") + "." + sig, "the ID token is for another client"},
      {rs + "." + part(R"({"iss":"https://i.example","aud":[]})") + "." + sig, "the ID token is for another client"},
      {rs + "." + part(R"({"iss":"https://i.example"})") + "." + sig, "the ID token is for another client"},
      {rs + "." + part(good_claims) + "." + sig, "the ID token signature is invalid"},
      {rs + "." + part(R"({"iss":"https://i.example","aud":"c","exp":1e300})") + "." + sig,
       "the ID token signature is invalid"},
  };
  for (const auto& c : cases) {
    auto r = verify_id_token(c.token, SigningKeys{}, "https://i.example", "c", NonceRule::required, "n",
                             std::chrono::system_clock::now());
    // Stops the whole test on a token that passes, because error() may not be read from a result
    // that holds a value.
    ASSERT_FALSE(r.has_value()) << c.token;
    EXPECT_EQ(auth_error_of(r.error()), AuthError::protocol(c.phrase)) << c.token;
  }
}

// One faulty RSA key refuses the whole set and is not dropped quietly, whereas a key of another
// type is skipped: the first row lists two keys and keeps one.
TEST(IdToken, KeySetsKeepUsableRsaKeys) {
  struct Case {
    std::string text;
    // Empty means the set is refused; 0 means it was read and holds no usable key.
    std::optional<std::size_t> keys;
  } cases[] = {
      {R"({"keys":[{"kty":"RSA","kid":"a","n":"AQAB","e":"AQAB"},{"kty":"EC","crv":"P-256"}],"extra":1})", 1},
      {R"({"keys":[]})", 0},
      {R"({"keys":[{"kty":"RSA","n":"AQAB"}]})", std::nullopt},
      {R"({"keys":[{"kty":"RSA","n":"A=","e":"AQAB"}]})", std::nullopt},
      {R"({"keys":[{"n":"AQAB","e":"AQAB"}]})", std::nullopt},
      {R"({"keys":{}})", std::nullopt},
      {R"({"keys":[],"keys":[]})", std::nullopt},
      {R"({})", std::nullopt},
      {R"({"keys":[]} [])", std::nullopt},
      {R"({"keys":[],"x":1,"x":1})", std::nullopt},
      {R"([[]])", std::nullopt},
      {R"({"keys":[["RSA","AQAB","AQAB"]]})", std::nullopt},
      {R"({"keys":[{"kty":"RSA","kid":null,"n":"AQAB","e":"AQAB"}]})", std::nullopt},
      {R"({"keys":[{"kty":"RSA","kty":"RSA","n":"AQAB","e":"AQAB"}]})", std::nullopt},
      // Other members of one key may repeat.
      {R"({"keys":[{"kty":"EC","x":"AA","x":"AA"},{"kty":"RSA","n":"AQAB","e":"AQAB","use":"sig","use":"sig"}]})", 1},
  };
  for (const auto& c : cases) {
    auto keys = read_signing_keys(c.text);
    // Compares optionals, so an accepted empty set (0) and a refused one (nullopt) stay different
    // results.
    EXPECT_EQ(keys ? std::optional(keys->keys.size()) : std::nullopt, c.keys) << c.text;
  }
}

}  // namespace
}  // namespace talvo::auth
