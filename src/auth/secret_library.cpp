#include "auth/secret_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace talvo::auth {
namespace {

constexpr const char* kSecretName = "libsecret-1.so.0";

std::optional<SecretLibrary> open_secret_library() {
  const auto library = base::SharedLibrary::open(kSecretName);
  if (!library) {
    std::fprintf(stderr, "talvo: the keyring is unavailable: %s\n", library.error().message().c_str());
    return std::nullopt;
  }
  SecretLibrary s;
  // GLib's functions are reached through libsecret, which depends on it.
  base::FunctionBinder binder(*library);
  binder.bind("secret_service_get_sync", s.service_get_sync)
      .bind("secret_service_search_sync", s.service_search_sync)
      .bind("secret_attributes_build", s.attributes_build)
      .bind("secret_password_lookup_sync", s.password_lookup_sync)
      .bind("secret_password_store_sync", s.password_store_sync)
      .bind("secret_password_clear_sync", s.password_clear_sync)
      .bind("secret_password_free", s.password_free)
      .bind("g_hash_table_unref", s.hash_table_unref)
      .bind("g_list_free_full", s.list_free_full)
      .bind("g_object_unref", s.object_unref)
      .bind("g_error_free", s.error_free);
  if (!binder.missing().empty()) {
    std::fprintf(stderr, "talvo: the keyring is unavailable: %s has no %s\n", kSecretName, binder.missing().c_str());
    return std::nullopt;
  }
  return s;
}

}  // namespace

const SecretLibrary* secret_library() {
  static const std::optional<SecretLibrary> library = open_secret_library();
  return library ? &*library : nullptr;
}

}  // namespace talvo::auth
