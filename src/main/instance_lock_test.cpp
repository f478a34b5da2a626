/*
 * Checks who gets the lock while it is held and after its release, and that failures to find or
 * make the data folder come back as their own messages.
 */
#include "main/instance_lock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/testing/data_home.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"

namespace talvo::main {
namespace {

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstReleases) {
  base::testing::DataHome home;
  auto first = acquire_instance_lock();
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_TRUE(std::filesystem::is_regular_file(home.data_dir() / "app.lock"));

  // flock belongs to the open file description, so a second open conflicts even within one
  // process.
  auto second = acquire_instance_lock();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), "Talvo is already running or its lock is unavailable: " +
                                          std::system_category().message(EWOULDBLOCK));

  // first stays in scope, so only this explicit call frees the lock for third.
  first->release();
  auto third = acquire_instance_lock();
  EXPECT_TRUE(third) << "the lock file left behind is reused";
}

TEST(InstanceLock, WithoutHomeTheDataFolderErrorIsReturned) {
  base::testing::ScopedEnv home("HOME", std::nullopt);
  auto lock = acquire_instance_lock();
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().message(), "HOME is not set.");
}

TEST(InstanceLock, AFolderThatCannotBeMadeGivesTheSystemError) {
  base::testing::TempDir dir("lock");
  std::ofstream(dir.path() / "file") << "x";
  base::testing::ScopedEnv home("HOME", dir.path().string());
  // A regular file stands where a parent folder is needed, so create_directories fails with "not a
  // directory".
  base::testing::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "file").string());
  auto lock = acquire_instance_lock();
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.error().message(), std::make_error_code(std::errc::not_a_directory).message());
}

}  // namespace
}  // namespace talvo::main
