#include "auth/session_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "auth/testing/outcome.h"
#include "auth/testing/stand_in_peers.h"

namespace talvo::auth {
namespace {

constexpr std::string_view kInUse = "Sign-in is in use by another Talvo process. Close it, then try again.";

// The secret store seen directly, by the two names that identify an entry.
const SecretSchema* names() {
  static const SecretSchema s = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"username", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

std::optional<std::string> peek(const std::string& service, const std::string& user) {
  gchar* v = secret_password_lookup_sync(names(), nullptr, nullptr, "service", service.c_str(), "username",
                                         user.c_str(), nullptr);
  if (v == nullptr) return std::nullopt;
  std::string out(v);
  secret_password_free(v);
  return out;
}

void put(const std::string& service, const std::string& user, const std::string& value) {
  ASSERT_TRUE(secret_password_store_sync(names(), SECRET_COLLECTION_DEFAULT, "test", value.c_str(), nullptr, nullptr,
                                         "service", service.c_str(), "username", user.c_str(), nullptr));
}

class SessionStorage : public ::testing::Test {
 protected:
  void SetUp() override { testing::secret_service(); }

  StorageLocation location(const std::string& key, std::filesystem::path folder = {}) {
    if (folder.empty()) folder = testing::fresh_folder("data");
    auto loc = session_storage_location(key, std::expected<std::filesystem::path, base::Error>(folder));
    EXPECT_TRUE(loc.has_value());
    return *loc;
  }
  std::string key_ = "k" + std::to_string(::getpid());
};

TEST_F(SessionStorage, SavesLoadsAndRemoves) {
  StorageLocation loc = location(key_);
  EXPECT_EQ(loc.entry_name, "clerk-session-" + key_);
  EXPECT_EQ(loc.lock_path.filename(), "session-" + key_ + ".lock");
  KeyringSessionStore store(loc);
  EXPECT_EQ(store.load().value(), std::nullopt);
  EXPECT_TRUE(store.remove().has_value());
  ASSERT_TRUE(store.save("{\"v\":1}").has_value());
  EXPECT_EQ(peek("Talvo", loc.entry_name), "{\"v\":1}");
  ASSERT_TRUE(store.save("{\"v\":2}").has_value());
  EXPECT_EQ(store.load().value(), "{\"v\":2}");
  ASSERT_TRUE(store.remove().has_value());
  EXPECT_EQ(peek("Talvo", loc.entry_name), std::nullopt);
  EXPECT_EQ(store.load().value(), std::nullopt);
}

TEST_F(SessionStorage, MovesTheOlderEntryOnFirstRead) {
  StorageLocation loc = location(key_ + "-old");
  put("Talvo It", loc.entry_name, "legacy");
  KeyringSessionStore store(loc);
  EXPECT_EQ(store.load().value(), "legacy");
  EXPECT_EQ(peek("Talvo", loc.entry_name), "legacy");
  EXPECT_EQ(peek("Talvo It", loc.entry_name), std::nullopt);
  EXPECT_EQ(store.load().value(), "legacy");

  put("Talvo It", loc.entry_name, "legacy again");
  ASSERT_TRUE(store.remove().has_value());
  EXPECT_EQ(peek("Talvo", loc.entry_name), std::nullopt);
  EXPECT_EQ(peek("Talvo It", loc.entry_name), std::nullopt);
}

// The result of a lock or load on a fresh store in a forked child: its message, or
// "ok". A forked child must not reach the secret store (D-Bus state does not
// survive fork), so loads are only asked where the lock refuses them first.
std::string in_other_process(const StorageLocation& loc, bool load) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    KeyringSessionStore store(loc);
    std::string out;
    if (load) {
      auto r = store.load();
      out = r ? "ok" : r.error().message();
    } else {
      auto r = store.lock();
      out = r ? "ok" : r.error().message();
    }
    (void)!::write(fds[1], out.data(), out.size());
    _exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

TEST_F(SessionStorage, OneProcessAtATimeUsesTheStorage) {
  auto folder = testing::fresh_folder("data") / "not" / "yet" / "made";
  StorageLocation loc = location(key_ + "-lock", folder);
  {
    KeyringSessionStore first(loc);
    ASSERT_TRUE(first.save("mine").has_value());
    EXPECT_TRUE(std::filesystem::exists(loc.lock_path));
    EXPECT_EQ(in_other_process(loc, false), kInUse);
    EXPECT_EQ(in_other_process(loc, true), kInUse);
    // Another configuration has its own lock.
    EXPECT_EQ(in_other_process(location(key_ + "-other", folder), false), "ok");
  }
  // The lock file stays behind and does not block.
  EXPECT_TRUE(std::filesystem::exists(loc.lock_path));
  EXPECT_EQ(in_other_process(loc, false), "ok");
  KeyringSessionStore again(loc);
  EXPECT_EQ(again.load().value(), "mine");
  EXPECT_TRUE(again.remove().has_value());
}

TEST_F(SessionStorage, ALockedSecretStoreIsAFailureNotAnEmptyOne) {
  StorageLocation loc = location(key_ + "-locked");
  KeyringSessionStore store(loc);
  ASSERT_TRUE(store.save("kept").has_value());
  testing::lock_secret_store();
  auto loaded = store.load();
  auto removed = store.remove();
  auto saved = store.save("other");
  testing::unlock_secret_store();
  EXPECT_EQ(testing::failure_text(loaded),
            "Could not read your saved sign-in from Linux Secret Service. Unlock or start it, then sign in again.");
  EXPECT_EQ(testing::failure_text(removed), "You are still signed in. Unlock Linux Secret Service, then try again.");
  EXPECT_EQ(testing::failure_text(saved),
            "Could not save your sign-in in Linux Secret Service. Unlock or start it, then sign in again.");
  EXPECT_EQ(store.load().value(), "kept");
  EXPECT_TRUE(store.remove().has_value());
}

TEST_F(SessionStorage, LockFailuresAreStorageErrors) {
  auto folder = testing::fresh_folder("data");
  std::ofstream(folder / "file") << "x";
  KeyringSessionStore blocked(location(key_, folder / "file"));
  auto r = blocked.lock();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "Could not lock sign-in storage. Check your account folder's permissions and try again.");
  EXPECT_EQ(auth_error_of(r.error()).kind(), AuthError::Kind::Storage);

  auto none = session_storage_location("k", std::unexpected(base::Error("HOME is not set.")));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(auth_error_of(none.error()), AuthError::storage("HOME is not set."));
}

}  // namespace
}  // namespace talvo::auth
