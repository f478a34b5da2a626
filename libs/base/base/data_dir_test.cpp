#include "base/data_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/testing/data_home.h"
#include "base/testing/scoped_env.h"

namespace base {
namespace {

TEST(AppDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> home, data_home;
    const char* expected;  // nullptr: the error
  };
  const Case cases[] = {
      {"/home/ann", std::nullopt, "/home/ann/.local/share/talvo"},
      {"/home/ann", "", "/home/ann/.local/share/talvo"},
      {"/home/ann", "/data", "/data/talvo"},
      {std::nullopt, "/data", nullptr},
      {std::nullopt, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    testing::ScopedEnv home("HOME", c.home);
    testing::ScopedEnv data("XDG_DATA_HOME", c.data_home);
    const auto dir = app_data_dir();
    if (c.expected == nullptr) {
      ASSERT_FALSE(dir);
      EXPECT_EQ(dir.error().message(), "HOME is not set.");
    } else {
      ASSERT_TRUE(dir) << c.expected;
      EXPECT_EQ(dir->string(), c.expected);
    }
  }
}

TEST(DataHome, PointsTheDataFolderIntoAFreshFolderAndRestoresTheVariables) {
  testing::ScopedEnv home("HOME", "/home/ann");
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
