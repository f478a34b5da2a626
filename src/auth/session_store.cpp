/*
 * Stores one text per session in the desktop keyring under kCurrentService and carries over an
 * entry found under kOlderService. load, save and remove first pass through keyring_entry, which
 * takes the file lock and checks that library and service respond. The helpers call secret()
 * without a null check, so they may run only after that step. They report plain outcomes, which
 * the methods turn into messages for the user. Once taken, the lock stays held until the store is
 * destroyed.
 */
#include "auth/session_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "auth/secret_library.h"

namespace talvo::auth {
namespace {

// Items are found by the two names only; the schema name itself is not matched,
// so entries written by other tools under the same names are found too.
const SecretSchema* schema() {
  // Static, so the returned pointer stays valid after the call. The entry with a null name ends
  // the attribute list.
  static const SecretSchema s = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// The keyring's functions, once keyring_entry found them.
const SecretLibrary& secret() { return *secret_library(); }

// Puts the store's name in place of the first "{}", so kUnavailable begins "Linux Secret Service
// is unavailable." The pattern must contain "{}": without it find returns npos and replace throws.
std::unexpected<base::Error> storage(std::string_view pattern) {
  std::string text(pattern);
  text.replace(text.find("{}"), 2, kStoreDisplayName);
  return fail(AuthError::storage(std::move(text)));
}

// This text and kInUse have no "{}" and so go straight to AuthError::storage, not through
// storage().
constexpr std::string_view kLockFailed =
    "Could not lock sign-in storage. Check your account folder's permissions and try again.";
constexpr std::string_view kInUse = "Sign-in is in use by another Talvo process. Close it, then try again.";
constexpr std::string_view kUnavailable = "{} is unavailable. Unlock or start it, then sign in again.";
constexpr std::string_view kReadFailed = "Could not read your saved sign-in from {}. Unlock or start it, then sign in again.";
constexpr std::string_view kSaveFailed = "Could not save your sign-in in {}. Unlock or start it, then sign in again.";
constexpr std::string_view kDeleteFailed = "You are still signed in. Unlock {}, then try again.";

// missing means that no matching item was found; failed means an error, or an item that exists but
// could not be read or deleted.
enum class Outcome { ok, missing, failed };

// The value is meaningful only when the outcome is ok.
struct ReadResult {
  Outcome outcome;
  std::string value;
};

// Whether an item with these names exists, readable or not. A locked collection
// hides its items from lookups and deletions without reporting an error.
bool entry_exists(const std::string& service, const std::string& user) {
  GHashTable* attributes =
      secret().attributes_build(schema(), "service", service.c_str(), "username", user.c_str(), nullptr);
  if (attributes == nullptr) return false;
  GError* error = nullptr;
  // Asks for matches without the unlock flag, so locked items are listed and the user is not
  // prompted.
  GList* items = secret().service_search_sync(nullptr, schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
  secret().hash_table_unref(attributes);
  // An error here says nothing certain about the item; the caller keeps its outcome.
  if (error != nullptr) secret().error_free(error);
  bool found = items != nullptr;
  // Frees the list and drops the reference held on each item; a null list is simply an empty one.
  secret().list_free_full(items, secret().object_unref);
  return found;
}

ReadResult read_entry(std::string_view service, const std::string& user) {
  GError* error = nullptr;
  std::string s(service);
  gchar* value =
      secret().password_lookup_sync(schema(), nullptr, &error, "service", s.c_str(), "username", user.c_str(), nullptr);
  if (error != nullptr) {
    secret().error_free(error);
    return {Outcome::failed, {}};
  }
  // Null without an error is ambiguous. With a locked keyring the lookup finds nothing but the
  // search does, so the outcome is failed and the user is asked to unlock it instead of appearing
  // signed out.
  if (value == nullptr) return {entry_exists(s, user) ? Outcome::failed : Outcome::missing, {}};
  // Copies the text before the library's buffer is released on the next line.
  ReadResult r{Outcome::ok, value};
  secret().password_free(value);
  return r;
}

// An item already stored under the same two names is replaced, so saving again leaves one entry.
bool write_entry(std::string_view service, const std::string& user, std::string_view text) {
  GError* error = nullptr;
  std::string s(service);
  std::string label = s + " " + user;
  // A string_view need not end in a null byte, which the C function relies on; text after an
  // embedded null would not be stored.
  std::string value(text);
  gboolean ok = secret().password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                             &error, "service", s.c_str(), "username", user.c_str(), nullptr);
  if (error != nullptr) {
    secret().error_free(error);
    return false;
  }
  return ok;
}

Outcome delete_entry(std::string_view service, const std::string& user) {
  GError* error = nullptr;
  std::string s(service);
  gboolean removed =
      secret().password_clear_sync(schema(), nullptr, &error, "service", s.c_str(), "username", user.c_str(), nullptr);
  if (error != nullptr) {
    secret().error_free(error);
    return Outcome::failed;
  }
  // False without an error means that nothing was deleted, either because nothing is there or
  // because the item is locked; the search tells the two apart.
  if (removed) return Outcome::ok;
  return entry_exists(s, user) ? Outcome::failed : Outcome::missing;
}

}  // namespace

// Key "abc" gives the file "session-abc.lock" and the entry "clerk-session-abc", so different keys
// lock and store independently.
AuthResult<StorageLocation> session_storage_location(std::string_view session_key,
                                                     const std::expected<std::filesystem::path, base::Error>& data_dir) {
  if (!data_dir) return fail(AuthError::storage(data_dir.error().message()));
  std::string key(session_key);
  return StorageLocation{*data_dir / ("session-" + key + ".lock"), "clerk-session-" + key};
}

KeyringSessionStore::KeyringSessionStore(StorageLocation location)
    : lock_path_(std::move(location.lock_path)), entry_name_(std::move(location.entry_name)) {}

KeyringSessionStore::~KeyringSessionStore() {
  // Closing the descriptor also releases the flock; the lock file itself stays on disk.
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

AuthResult<void> KeyringSessionStore::lock() {
  // Without the mutex two threads could each open the file, and the second flock would fail as if
  // another process held it, since such locks belong to the open file and not to the process.
  std::lock_guard guard(mutex_);
  if (lock_fd_ >= 0) return {};
  std::error_code ec;
  std::filesystem::create_directories(lock_path_.parent_path(), ec);
  if (ec) return fail(AuthError::storage(std::string(kLockFailed)));
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
  // the lock after this process has ended.
  int fd = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail(AuthError::storage(std::string(kLockFailed)));
  // LOCK_NB fails at once instead of waiting for the other process to finish.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return fail(AuthError::storage(std::string(kInUse)));
  }
  // Set only after flock succeeds, so a value of zero or more means that the lock is held.
  lock_fd_ = fd;
  return {};
}

// The lock comes first, so a second process learns that sign-in is in use before it touches the
// keyring. The library check must precede secret(), which dereferences the pointer. The service
// name does not affect the result.
AuthResult<void> KeyringSessionStore::keyring_entry(std::string_view) {
  if (auto locked = lock(); !locked) return locked;
  if (secret_library() == nullptr) return storage(kUnavailable);
  GError* error = nullptr;
  SecretService* service = secret().service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
  if (error != nullptr) secret().error_free(error);
  if (service == nullptr) return storage(kUnavailable);
  // The service object only proves that the store can be reached; the later calls do not use it.
  secret().object_unref(service);
  return {};
}

AuthResult<std::optional<std::string>> KeyringSessionStore::load() {
  if (auto e = keyring_entry(kCurrentService); !e) return std::unexpected(e.error());
  if (auto e = keyring_entry(kOlderService); !e) return std::unexpected(e.error());
  ReadResult current = read_entry(kCurrentService, entry_name_);
  if (current.outcome == Outcome::ok) return std::optional(std::move(current.value));
  // Stops here and does not try the older name, which could bring back an outdated value while the
  // current one is merely locked.
  if (current.outcome == Outcome::failed) return storage(kReadFailed);
  ReadResult older = read_entry(kOlderService, entry_name_);
  if (older.outcome == Outcome::missing) return std::optional<std::string>();
  if (older.outcome == Outcome::failed) return storage(kReadFailed);
  // Move the value under the current name; the older entry goes only once it is safe.
  if (!write_entry(kCurrentService, entry_name_, older.value)) return storage(kReadFailed);
  (void)delete_entry(kOlderService, entry_name_);
  // Also reached when the older entry could not be deleted: the next load finds the current one
  // first and does not read the leftover.
  return std::optional(std::move(older.value));
}

// Leaves any older entry alone; load prefers the current name, and remove clears both.
AuthResult<void> KeyringSessionStore::save(std::string_view text) {
  if (auto e = keyring_entry(kCurrentService); !e) return e;
  if (!write_entry(kCurrentService, entry_name_, text)) return storage(kSaveFailed);
  return {};
}

AuthResult<void> KeyringSessionStore::remove() {
  // Both names must go, because an older entry left behind would be moved back under the current
  // name by the next load and restore the session.
  for (std::string_view service : {kCurrentService, kOlderService}) {
    if (auto e = keyring_entry(service); !e) return e;
    // A missing entry counts as removed, so signing out twice succeeds.
    if (delete_entry(service, entry_name_) == Outcome::failed) return storage(kDeleteFailed);
  }
  return {};
}

}  // namespace talvo::auth
