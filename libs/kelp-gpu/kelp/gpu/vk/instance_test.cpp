// The process's Vulkan instance outside a Wayland session: listing the
// adapters tries no Wayland connection, so nothing complains about a missing
// Wayland display.
#include "kelp/gpu/vk/instance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/testing/scoped_env.h"
#include "kelp/gpu/context.h"

namespace kelp::gpu::vk {
namespace {

TEST(VulkanInstance, OutsideAWaylandSessionListingTheAdaptersTriesNoWaylandConnection) {
  const base::testing::ScopedEnv display("WAYLAND_DISPLAY", std::nullopt);
  const base::testing::ScopedEnv socket("WAYLAND_SOCKET", std::nullopt);
  const base::testing::ScopedEnv runtime_dir("XDG_RUNTIME_DIR", std::nullopt);
  ASSERT_EQ(session_window_systems(), WindowSystems::x11);
  ::testing::internal::CaptureStderr();
  // The process keeps its instances: a driver unloaded with an instance would leave its memory behind.
  const std::vector<Adapter> adapters = gpu::shared()->adapters();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(adapters.empty());
  EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
}

}  // namespace
}  // namespace kelp::gpu::vk
