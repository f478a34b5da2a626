/*
 * Checks that the test helper redirects the data folder and puts the environment back when it
 * goes.
 */
#include "base/data_dir.h"

#include <gtest/gtest.h>

#include "base/testing/data_home.h"
#include "base/testing/scoped_env.h"

namespace base {
namespace {

TEST(DataHome, PointsTheDataFolderIntoAFreshFolderAndRestoresTheVariables) {
  testing::ScopedEnv home("HOME", "/home/ann");
  // Unset, so that the last check falls back to the folder under HOME whatever the machine's own
  // setting is.
  testing::ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  std::filesystem::path root;
  {
    const testing::DataHome fresh;
    root = fresh.root();
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_TRUE(std::filesystem::is_empty(root));
    EXPECT_EQ(app_data_dir().value(), fresh.data_dir());
    EXPECT_EQ(fresh.data_dir(), root / "data" / "talvo");
  }
  EXPECT_FALSE(std::filesystem::exists(root));
  EXPECT_EQ(app_data_dir().value(), "/home/ann/.local/share/talvo");
}

}  // namespace
}  // namespace base
