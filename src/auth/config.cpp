/*
 * Turns two environment variables into a checked sign-in configuration, and tells whether a URL
 * points at the local machine. Values pass through two stages: first both must be present and
 * valid UTF-8, then each is trimmed and checked for form. The first check that fails ends the work
 * with its own sentence, so the order of the checks decides what the user reads.
 */
#include "auth/config.h"

#include <arpa/inet.h>

#include <array>
#include <cstdlib>

#include "base/utf8.h"
#include "base/white_space.h"

namespace talvo::auth {
namespace {

constexpr std::string_view kIssuerUnset = "Set TALVO_CLERK_ISSUER to your Clerk Frontend API URL for sign-in.";
constexpr std::string_view kClientUnset =
    "Set TALVO_CLERK_CLIENT_ID to the Clerk public OAuth application's client ID.";
constexpr std::string_view kClientBad = "TALVO_CLERK_CLIENT_ID must be a Clerk OAuth client ID.";

std::optional<std::string> unicode_env(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not UTF-8 counts as unset, so the user gets the same "Set ..." sentence for
  // both.
  if (value == nullptr || !base::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::unexpected<base::Error> error(std::string_view text) { return std::unexpected(base::Error(std::string(text))); }

}  // namespace

std::expected<std::string, base::Error> validate_issuer_url(std::string_view text) {
  auto url = http::Url::parse(text);
  if (!url) return error("TALVO_CLERK_ISSUER must be an absolute URL.");
  if (url->scheme() != "https") return error("TALVO_CLERK_ISSUER requires HTTPS.");
  if (!url->username().empty() || url->password() || url->query() || url->fragment() || url->path() != "/") {
    return error("TALVO_CLERK_ISSUER must be only the Clerk Frontend API origin.");
  }
  std::string s = url->serialize();
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

bool valid_client_id(std::string_view id) {
  if (id.empty() || id.size() > 256) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

std::expected<ClerkConfig, base::Error> clerk_config_from(const std::optional<std::string>& issuer,
                                                          const std::optional<std::string>& client_id,
                                                          std::string_view api_origin) {
  if (!issuer || !base::is_valid_utf8(*issuer)) return error(kIssuerUnset);
  // Both presence checks come before any check of form, so a malformed issuer with no client id
  // reports the missing client id.
  if (!client_id || !base::is_valid_utf8(*client_id)) return error(kClientUnset);
  auto normalised = validate_issuer_url(base::trim_white_space(*issuer));
  if (!normalised) return std::unexpected(normalised.error());
  std::string_view id = base::trim_white_space(*client_id);
  // An id of white space alone is empty after trimming and fails here, as malformed and not as
  // unset.
  if (!valid_client_id(id)) return error(kClientBad);
  return ClerkConfig{std::move(*normalised), std::string(id), std::string(api_origin)};
}

std::expected<ClerkConfig, base::Error> clerk_config_from_env(std::string_view api_origin) {
  auto issuer = unicode_env("TALVO_CLERK_ISSUER");
  auto client_id = unicode_env("TALVO_CLERK_CLIENT_ID");
  return clerk_config_from(issuer, client_id, api_origin);
}

bool is_loopback_url(const http::Url& url) {
  if (!url.host()) return false;
  std::string_view host = *url.host();
  while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.remove_prefix(1);
  while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.remove_suffix(1);
  // inet_pton needs a terminated string, which a view does not promise. The brackets are gone by
  // now, since it takes "::1" but not "[::1]".
  std::string text(host);
  std::array<unsigned char, 16> bytes{};
  // No name is looked up, so "localhost" fails both parses and gives false.
  if (inet_pton(AF_INET, text.c_str(), bytes.data()) == 1) return bytes[0] == 127;
  if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1) {
    static constexpr std::array<unsigned char, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return bytes == kLoopback;
  }
  return false;
}

}  // namespace talvo::auth
