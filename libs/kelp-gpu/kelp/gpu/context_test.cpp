#include "kelp/gpu/context.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

// A window that sets up its device while the warm-up still runs waits for it and
// draws with the instance it made.
TEST(InstanceWarmUp, ADeviceMadeMeanwhileUsesTheSameInstance) {
  std::optional<std::expected<GpuContext, std::string>> made;
  {
    const InstanceWarmUp warm_up;
    made = init(shared(), nullptr, 0, 0, false);
  }
  ASSERT_TRUE(made->has_value()) << made->error();
  EXPECT_EQ((*made)->instance, shared());
  EXPECT_EQ((*made)->device->instance_ref(), shared());
  bool done = false;
  (*made)->device->submit(vk::Device::Work{});
  (*made)->device->after_submitted_work([&](vk::WorkResult r) { done = r == vk::WorkResult::Done; });
  (*made)->device->poll(true);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace kelp::gpu
