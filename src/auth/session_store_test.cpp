/*
 * Exercises KeyringSessionStore against a private secret service and real lock files in temporary
 * folders. The tests take a StorageLocation from the fixture and drive a store over it, while peek
 * and put reach the same entries through libsecret directly, so that what the store reports can be
 * compared with what is really kept. Contention for the lock comes from a second store or from
 * flock(1) in another process, and it ends by scope: leaving the block of the store or of the
 * holder lets the lock go.
 */
#include "auth/session_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "auth/testing/outcome.h"
#include "base/run_program.h"
#include "auth/testing/stand_in_peers.h"

namespace talvo::auth {
namespace {

// Compared whole with the store's messages, so a change of wording there has to be repeated here.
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

// The error argument is null, so a lookup that fails and an entry that is absent both give
// nullopt. A nullopt therefore proves absence only while the secret service is running and
// unlocked.
std::optional<std::string> peek(const std::string& service, const std::string& user) {
  gchar* v = secret_password_lookup_sync(names(), nullptr, nullptr, "service", service.c_str(), "username",
                                         user.c_str(), nullptr);
  if (v == nullptr) return std::nullopt;
  std::string out(v);
  secret_password_free(v);
  return out;
}

// A failed ASSERT returns from this helper only; the calling test is marked as failed but goes on.
void put(const std::string& service, const std::string& user, const std::string& value) {
  ASSERT_TRUE(secret_password_store_sync(names(), SECRET_COLLECTION_DEFAULT, "test", value.c_str(), nullptr, nullptr,
                                         "service", service.c_str(), "username", user.c_str(), nullptr));
}

class SessionStorage : public ::testing::Test {
 protected:
  void SetUp() override { testing::secret_service(); }

  StorageLocation location(const std::string& key, std::filesystem::path folder = {}) {
    // Without a folder each call makes a new one, so two stores compete for a lock only when a
    // test passes the same folder and key, or the same location, to both.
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
  // Nothing stored is a success for both calls: load gives nullopt and remove has nothing to
  // delete.
  EXPECT_EQ(store.load().value(), std::nullopt);
  EXPECT_TRUE(store.remove().has_value());
  ASSERT_TRUE(store.save("{\"v\":1}").has_value());
  EXPECT_EQ(peek("Talvo", loc.entry_name), "{\"v\":1}");
  // A second save replaces the entry instead of adding another beside it.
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
  // One load does the whole move: it returns the text, writes it under "Talvo" and deletes it
  // under "Talvo It", as the two lookups below confirm.
  EXPECT_EQ(store.load().value(), "legacy");
  EXPECT_EQ(peek("Talvo", loc.entry_name), "legacy");
  EXPECT_EQ(peek("Talvo It", loc.entry_name), std::nullopt);
  EXPECT_EQ(store.load().value(), "legacy");

  // With entries under both names, remove has to clear both. An older one left behind would be
  // moved back by the next load, and the account would seem signed in again.
  put("Talvo It", loc.entry_name, "legacy again");
  ASSERT_TRUE(store.remove().has_value());
  EXPECT_EQ(peek("Talvo", loc.entry_name), std::nullopt);
  EXPECT_EQ(peek("Talvo It", loc.entry_name), std::nullopt);
}

// Another program holding the sign-in lock, as a second Talvo process does:
// flock(1) takes the same kind of lock on the file and keeps it until its
// standard input closes. (This process is not forked for it: a child forked
// while the secret service's D-Bus threads hold locks can wait on them for ever.)
class OtherProcessHolding {
 public:
  explicit OtherProcessHolding(const std::filesystem::path& lock_path) {
    // The shell prints its line only after flock(1) has the lock, so a test that has read "held"
    // cannot run ahead of it. With --close the command does not inherit the lock's descriptor, and
    // cat keeps it running until its input ends.
    holder_.start({"/usr/bin/flock", "--close", lock_path.string(), "/bin/sh", "-c", "echo held && exec cat"});
    held_ = holder_.read_line() == "held";
  }
  bool held() const { return held_; }

 private:
  testing::Child holder_;
  bool held_ = false;
};

// Whether another process can take the lock now; flock(1) gives up at once
// on a lock that is held.
bool free_for_another_process(const std::filesystem::path& lock_path) {
  const auto run = base::run_program({.argv = {"flock", "--nonblock", lock_path.string(), "true"},
                                      .environment = std::nullopt,
                                      .input = std::nullopt,
                                      .capture_output = false,
                                      .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5)});
  // A flock that gave no exit status is a test failure of its own, because the false returned
  // below would otherwise look like a held lock.
  EXPECT_TRUE(run && run->status) << "flock did not run";
  return run && run->status && run->status->success();
}

TEST_F(SessionStorage, OneProcessAtATimeUsesTheStorage) {
  // None of these folders exist yet, so the save below succeeds only if the store creates them on
  // the way to its lock file.
  auto folder = testing::fresh_folder("data") / "not" / "yet" / "made";
  StorageLocation loc = location(key_ + "-lock", folder);
  {
    KeyringSessionStore first(loc);
    // The save takes the lock without a call to lock(), and the store keeps it after the save has
    // returned, which the check from another process sees.
    ASSERT_TRUE(first.save("mine").has_value());
    EXPECT_TRUE(std::filesystem::exists(loc.lock_path));
    EXPECT_FALSE(free_for_another_process(loc.lock_path));
    // Another configuration has its own lock.
    KeyringSessionStore other(location(key_ + "-other", folder));
    EXPECT_TRUE(other.lock().has_value());
  }
  // The lock file stays behind and does not block.
  EXPECT_TRUE(std::filesystem::exists(loc.lock_path));
  EXPECT_TRUE(free_for_another_process(loc.lock_path));
  {
    const OtherProcessHolding other(loc.lock_path);
    ASSERT_TRUE(other.held());
    KeyringSessionStore second(loc);
    // An explicit lock and the one load takes by itself are refused with the same text.
    EXPECT_EQ(testing::failure_text(second.lock()), kInUse);
    EXPECT_EQ(testing::failure_text(second.load()), kInUse);
  }
  KeyringSessionStore again(loc);
  EXPECT_EQ(again.load().value(), "mine");
  EXPECT_TRUE(again.remove().has_value());
}

TEST_F(SessionStorage, ALockedSecretStoreIsAFailureNotAnEmptyOne) {
  StorageLocation loc = location(key_ + "-locked");
  KeyringSessionStore store(loc);
  ASSERT_TRUE(store.save("kept").has_value());
  testing::lock_secret_store();
  // The results are only collected while the store is locked and are judged after it is open
  // again, since an early return in between would leave it locked for the tests that follow.
  auto loaded = store.load();
  auto removed = store.remove();
  auto saved = store.save("other");
  testing::unlock_secret_store();
  EXPECT_EQ(testing::failure_text(loaded),
            "Could not read your saved sign-in from Linux Secret Service. Unlock or start it, then sign in again.");
  EXPECT_EQ(testing::failure_text(removed), "You are still signed in. Unlock Linux Secret Service, then try again.");
  EXPECT_EQ(testing::failure_text(saved),
            "Could not save your sign-in in Linux Secret Service. Unlock or start it, then sign in again.");
  // Neither the refused remove nor the refused save of "other" has touched the entry.
  EXPECT_EQ(store.load().value(), "kept");
  EXPECT_TRUE(store.remove().has_value());
}

TEST_F(SessionStorage, LockFailuresAreStorageErrors) {
  auto folder = testing::fresh_folder("data");
  // A plain file stands where the folder should be, so no lock file can be made beneath it,
  // whichever user runs the test.
  std::ofstream(folder / "file") << "x";
  KeyringSessionStore blocked(location(key_, folder / "file"));
  auto r = blocked.lock();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "Could not lock sign-in storage. Check your account folder's permissions and try again.");
  EXPECT_EQ(auth_error_of(r.error()).kind(), AuthError::Kind::Storage);

  // A folder that could not be determined is passed on as a storage error with its text unchanged.
  auto none = session_storage_location("k", std::unexpected(base::Error("HOME is not set.")));
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(auth_error_of(none.error()), AuthError::storage("HOME is not set."));
}

}  // namespace
}  // namespace talvo::auth
