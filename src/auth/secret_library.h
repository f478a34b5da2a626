#pragma once
// libsecret, opened by the first use of the keyring (signing in, or reading the
// saved sign-in) rather than linked: with GLib's D-Bus and its crypto libraries
// it was loaded and relocated before the program's first line ran, and the
// software GPU driver loaded at the start looked its symbols up through them.

#include <libsecret/secret.h>

namespace talvo::auth {

struct SecretLibrary {
  decltype(&secret_service_get_sync) service_get_sync = nullptr;
  decltype(&secret_service_search_sync) service_search_sync = nullptr;
  decltype(&secret_attributes_build) attributes_build = nullptr;
  decltype(&secret_password_lookup_sync) password_lookup_sync = nullptr;
  decltype(&secret_password_store_sync) password_store_sync = nullptr;
  decltype(&secret_password_clear_sync) password_clear_sync = nullptr;
  decltype(&secret_password_free) password_free = nullptr;
  decltype(&g_hash_table_unref) hash_table_unref = nullptr;
  decltype(&g_list_free_full) list_free_full = nullptr;
  decltype(&g_object_unref) object_unref = nullptr;
  decltype(&g_error_free) error_free = nullptr;
};

// The functions, opened once per process by the first caller (other threads
// wait for it); nullptr when libsecret or one of them cannot be loaded, which
// is said once on standard error. Without them the keyring is unavailable.
const SecretLibrary* secret_library();

}  // namespace talvo::auth
