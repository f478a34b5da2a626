#include "latency/account_scope.h"

#include <openssl/evp.h>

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
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace talvo::latency
