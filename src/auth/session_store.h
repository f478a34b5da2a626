#pragma once
// Where the saved sign-in lives: the desktop's secret store, reached through
// the Secret Service, guarded by an exclusive lock file so that one process of
// the application at a time uses it.

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/auth_error.h"

namespace talvo::auth {

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // Takes the cross-process lock if this store does not hold it yet.
  virtual AuthResult<void> lock() = 0;
  // The stored text, or none when nothing is stored.
  virtual AuthResult<std::optional<std::string>> load() = 0;
  virtual AuthResult<void> save(std::string_view text) = 0;
  // Removing what is not there succeeds.
  virtual AuthResult<void> remove() = 0;
};

struct StorageLocation {
  std::filesystem::path lock_path;
  std::string entry_name;
};

inline constexpr std::string_view kStoreDisplayName = "Linux Secret Service";
inline constexpr std::string_view kCurrentService = "Talvo";
inline constexpr std::string_view kOlderService = "Talvo It";

// `data_dir` is the application's data folder, or the error that explains why
// it cannot be determined.
AuthResult<StorageLocation> session_storage_location(std::string_view session_key,
                                                     const std::expected<std::filesystem::path, base::Error>& data_dir);

class KeyringSessionStore final : public SessionStore {
 public:
  explicit KeyringSessionStore(StorageLocation location);
  ~KeyringSessionStore() override;

  AuthResult<void> lock() override;
  AuthResult<std::optional<std::string>> load() override;
  AuthResult<void> save(std::string_view text) override;
  AuthResult<void> remove() override;

 private:
  // Takes the lock, then checks that the secret store can be reached.
  AuthResult<void> keyring_entry(std::string_view service);

  std::filesystem::path lock_path_;
  std::string entry_name_;
  std::mutex mutex_;  // guards lock_fd_ only
  int lock_fd_ = -1;
};

}  // namespace talvo::auth
