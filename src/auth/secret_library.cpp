/*
 * Loads libsecret at run time and fills a table of function pointers, which secret_library hands
 * out. The load is tried once, and its result, good or bad, is kept for the life of the process.
 */
#include "auth/secret_library.h"

#include <cstdio>
#include <optional>

#include "base/shared_library.h"

namespace talvo::auth {
namespace {

constexpr const char* kSecretName = "libsecret-1.so.0";

std::optional<SecretLibrary> open_secret_library() {
  // GLib's functions are reached through libsecret, which depends on it.
  std::expected<SecretLibrary, base::Error> functions =
      base::bind_library<SecretLibrary>(kSecretName, [](base::FunctionBinder& b, SecretLibrary& f) {
        // Each name must be paired with the field of the same function: the field's type comes
        // from the header, but the compiler cannot compare it with the string.
        b.bind("secret_service_get_sync", f.service_get_sync)
            .bind("secret_service_search_sync", f.service_search_sync)
            .bind("secret_attributes_build", f.attributes_build)
            .bind("secret_password_lookup_sync", f.password_lookup_sync)
            .bind("secret_password_store_sync", f.password_store_sync)
            .bind("secret_password_clear_sync", f.password_clear_sync)
            .bind("secret_password_free", f.password_free)
            .bind("g_hash_table_unref", f.hash_table_unref)
            .bind("g_list_free_full", f.list_free_full)
            .bind("g_object_unref", f.object_unref)
            .bind("g_error_free", f.error_free);
      });
  if (!functions) {
    std::fprintf(stderr, "talvo: the keyring is unavailable: %s\n", functions.error().message().c_str());
    return std::nullopt;
  }
  return *functions;
}

}  // namespace

const SecretLibrary* secret_library() {
  // Initialisation of a local static runs once even with several threads. A failure is stored too,
  // so later calls return nullptr without another attempt or message.
  static const std::optional<SecretLibrary> library = open_secret_library();
  // Points into the static, so callers may keep the pointer and must not free it.
  return library ? &*library : nullptr;
}

}  // namespace talvo::auth
