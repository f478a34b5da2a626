#pragma once
// The sign-in configuration: issuer origin and public client id from the
// environment, checked and normalised, plus the service origin.

#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"
#include "http/url.h"

namespace talvo::auth {

struct ClerkConfig {
  std::string issuer;     // "https://" + host (+ a port other than 443), no trailing "/"
  std::string client_id;  // trimmed, 1 to 256 of [A-Za-z0-9._-]
  std::string api_origin;

  bool operator==(const ClerkConfig&) const = default;
};

// Reads TALVO_CLERK_ISSUER and TALVO_CLERK_CLIENT_ID; failures carry a plain sentence.
std::expected<ClerkConfig, base::Error> clerk_config_from_env(std::string_view api_origin);
// The same checks over given values (none: the variable is unset or not Unicode).
std::expected<ClerkConfig, base::Error> clerk_config_from(const std::optional<std::string>& issuer,
                                                          const std::optional<std::string>& client_id,
                                                          std::string_view api_origin);

// The normalised issuer origin, or one of the three issuer sentences.
std::expected<std::string, base::Error> validate_issuer_url(std::string_view text);
bool valid_client_id(std::string_view id);
// True when the host is an IP literal on the loopback interface (127/8 or ::1).
bool is_loopback_url(const http::Url& url);

}  // namespace talvo::auth
