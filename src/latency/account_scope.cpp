#include "latency/account_scope.h"

#include "base/sha256.h"

#include <cstdlib>

namespace talvo::latency {

std::optional<std::string> account_scope(const std::optional<std::string>& account_id) {
  const char* api = std::getenv("TALVO_API_URL");
  if (!account_id || api == nullptr) return std::nullopt;
  std::string origin = api;
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  const char* issuer = std::getenv("TALVO_CLERK_ISSUER");
  const char* client = std::getenv("TALVO_CLERK_CLIENT_ID");
  std::string text = "clerk";
  text += '\0';
  text += origin;
  text += '\0';
  text += issuer != nullptr ? issuer : "";
  text += '\0';
  text += client != nullptr ? client : "";
  text += '\0';
  text += *account_id;
  return base::sha256_hex(text);
}

}  // namespace talvo::latency
