/*
 * Runs app_data_dir over a table of HOME and XDG_DATA_HOME settings, each put in place by a guard
 * that restores the old value.
 */
#include "main/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace talvo::main {
namespace {

// Sets or clears a variable for one case and restores it afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    std::optional<std::string> home, data_home;
    const char* expected;  // nullptr: the error
  };
  // An empty XDG_DATA_HOME counts as unset, and a missing HOME is an error even when XDG_DATA_HOME
  // is given.
  const Case cases[] = {
      {"/home/ann", std::nullopt, "/home/ann/.local/share/talvo"},
      {"/home/ann", "", "/home/ann/.local/share/talvo"},
      {"/home/ann", "/data", "/data/talvo"},
      {std::nullopt, "/data", nullptr},
      {std::nullopt, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    // Both guards end with each pass, so no case sees the variables of the one before.
    EnvVar home("HOME", c.home);
    EnvVar data("XDG_DATA_HOME", c.data_home);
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

}  // namespace
}  // namespace talvo::main
