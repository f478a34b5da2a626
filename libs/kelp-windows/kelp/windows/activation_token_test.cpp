#include "kelp/windows/activation_token.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelp::windows::activation {
namespace {

// The slots are process-wide and read once, so one test walks every case.
TEST(ActivationToken, ReadOnceAtStartRemovedFromTheEnvironmentAndServedOnce) {
  setenv("XDG_ACTIVATION_TOKEN", "wl-token", 1);
  setenv("DESKTOP_STARTUP_ID", "x-token", 1);
  read_environment();
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);

  setenv("XDG_ACTIVATION_TOKEN", "set-later", 1);  // read once: a later value is never taken
  read_environment();
  EXPECT_EQ(take(true), "wl-token");
  EXPECT_EQ(take(true), std::nullopt);
  EXPECT_EQ(take(false), "x-token");
  EXPECT_EQ(take(false), std::nullopt);
  EXPECT_STREQ(std::getenv("XDG_ACTIVATION_TOKEN"), "set-later");
  unsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace
}  // namespace kelp::windows::activation
