/*
 * Derives a stable identifier for an account from its id and the service settings in the
 * environment. The same inputs give the same hash, and changing a field or the order changes it.
 */
#include "latency/account_scope.h"

#include <cstdlib>

#include "base/sha256.h"
#include "base/utf8.h"

namespace talvo::latency {
namespace {

// The variable's text when it is set and valid UTF-8.
std::optional<std::string_view> scope_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !base::is_valid_utf8(value)) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

std::optional<std::string> account_scope(const std::optional<std::string>& account_id) {
  const std::optional<std::string_view> api = scope_variable("TALVO_API_URL");
  if (!account_id || !api) return std::nullopt;
  std::string_view origin = *api;
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  std::string text = "clerk";
  // Appended as a char, since a "\0" literal would add nothing. Environment values cannot contain
  // NUL, so neighbouring fields cannot run into each other.
  text += '\0';
  text += origin;
  text += '\0';
  text += scope_variable("TALVO_CLERK_ISSUER").value_or("");
  text += '\0';
  text += scope_variable("TALVO_CLERK_CLIENT_ID").value_or("");
  text += '\0';
  text += *account_id;
  return base::sha256_hex(text);
}

}  // namespace talvo::latency
