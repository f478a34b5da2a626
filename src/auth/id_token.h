#pragma once
// Signing keys of the issuer and the checks of an ID token: issuer, audience,
// RS256 signature, expiry, nonce, and the access-token hash.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_error.h"

namespace talvo::auth {

// An RSA public key of the issuer's JSON Web Key Set. Keys of other types are
// skipped when the set is read, since they can never verify an RS256 token.
struct SigningKey {
  std::optional<std::string> kid;
  std::optional<std::string> alg;
  std::string n;  // big-endian modulus bytes
  std::string e;  // big-endian exponent bytes
};

struct SigningKeys {
  std::vector<SigningKey> keys;
};

// One JSON object with a required array "keys"; other members ignored.
std::optional<SigningKeys> read_signing_keys(std::string_view json);

// The claims of a verified ID token.
struct IdToken {
  std::string algorithm;  // of the signature, "RS256"
  std::optional<std::string> kid;
  std::string subject;
  std::optional<std::string> nonce;
  std::optional<std::string> at_hash;
};

enum class NonceRule {
  required,       // the claim must be present and equal
  when_present,   // a missing claim passes
};

// Verifies a compact JWS ID token; failures are AuthError::Protocol with the
// phrase of the first check that fails.
AuthResult<IdToken> verify_id_token(std::string_view token, const SigningKeys& keys, std::string_view issuer,
                                    std::string_view client_id, NonceRule rule, std::string_view expected_nonce,
                                    std::chrono::system_clock::time_point now);

// The at_hash claim, when present, must be the left half of the SHA-256 of the access token.
AuthResult<void> check_access_token_hash(const IdToken& token, const SigningKeys& keys,
                                         std::string_view access_token);

}  // namespace talvo::auth
