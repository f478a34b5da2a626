#pragma once
// The signed-in session kept in the desktop's secret store between runs. It
// holds the refresh token, so it is never written to a file or a log.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo::auth {

struct StoredSession {
  std::uint32_t version = 1;
  std::string issuer;      // normalised issuer origin of the configuration
  std::string client_id;
  std::string api_origin;
  std::string subject;     // the account
  std::string nonce;       // of the sign-in's authorization request
  std::string refresh_token;

  std::string to_json() const;
  // Reads a whole text: every key required, unknown keys skipped.
  static std::expected<StoredSession, base::Error> from_json(std::string_view text);

  bool operator==(const StoredSession&) const = default;
};

}  // namespace talvo::auth
