// The readback ring on the test GPU: three buffers sized for the target it
// reads, each mapped again only after its unmap.
#include "kelp/gpu/readback_ring.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

// Polls until the map callback has marked the slot readable. Call it only after map_readback: on a
// free slot it would loop forever.
void wait_readable(const GpuContext& ctx, const ReadbackSlot& slot) {
  while (!slot.readable()) ctx.device->poll(true);
}

TEST(ReadbackRing, ThreeFreeSlotsOfTheTargetsPaddedRows) {
  const GpuContext& ctx = testing::context();
  const OffscreenTarget target = offscreen_target(ctx, 65, 3, vk::TextureFormat::Rgba8Unorm);
  // 65 pixels of 4 bytes are 260 bytes, padded up to 512; the 64-pixel rows of the next test fit
  // 256 exactly.
  ASSERT_EQ(target.padded_bytes_per_row, 512u);
  const std::array<ReadbackSlot, 3> ring = readback_ring(ctx.device, target.padded_bytes_per_row, target);
  for (const ReadbackSlot& slot : ring) {
    EXPECT_EQ(slot.buffer->size(), 512u * 3);
    EXPECT_EQ(slot.state->load(), 0u);
    EXPECT_FALSE(slot.readable());
  }
  EXPECT_NE(ring[0].state, ring[1].state) << "each slot has a state of its own";
}

TEST(ReadbackRing, ASlotIsMappedAgainOnlyAfterItsUnmap) {
  const GpuContext& ctx = testing::context();
  const OffscreenTarget target = offscreen_target(ctx, 64, 1, vk::TextureFormat::Rgba8Unorm);
  std::array<ReadbackSlot, 3> ring = readback_ring(ctx.device, target.padded_bytes_per_row, target);
  ReadbackSlot& slot = ring[0];
  // The second round is the proof: map_readback stops the program unless the unmap of the first
  // set the state back to free.
  for (int round = 0; round < 2; ++round) {
    map_readback(slot, vk::MapMode::Read);
    wait_readable(ctx, slot);
    // One row of 64 pixels at 4 bytes each.
    EXPECT_EQ(slot.buffer->mapped_range().size(), 256u) << round;
    unmap_readback(slot);
    EXPECT_TRUE(slot.buffer->mapped_range().empty()) << round;
    EXPECT_FALSE(slot.readable()) << round;
  }
}

TEST(ReadbackRingDeathTest, MappingASlotTwiceStopsTheProgram) {
  const struct {
    const char* name;
    bool wait_between;
  } cases[] = {{"before its data was waited for", false}, {"once its data is readable", true}};
  // Between them the cases show that a slot already readable is refused just like one still
  // mapping; only a free one can be mapped.
  for (const auto& c : cases) {
    // The block runs in a child process, so it sets up its own target and ring, and the stop does
    // not end the test run.
    EXPECT_DEATH(
        {
          const GpuContext& ctx = testing::context();
          const OffscreenTarget target = offscreen_target(ctx, 64, 1, vk::TextureFormat::Rgba8Unorm);
          auto ring = readback_ring(ctx.device, target.padded_bytes_per_row, target);
          map_readback(ring[0], vk::MapMode::Read);
          if (c.wait_between) wait_readable(ctx, ring[0]);
          map_readback(ring[0], vk::MapMode::Read);
        },
        "map readback")
        << c.name;
  }
}

}  // namespace
}  // namespace kelp::gpu
