// The readback ring: frames copied into its slots come out in copy order
// with their tags, without padding, and a full ring makes room by handing
// out its oldest frame first.
#include "kelp/tooling/record/readback.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"

namespace kelp::tooling::record {
namespace {

constexpr auto kRingFormat = gpu::vk::TextureFormat::Rgba8Unorm;

// Clears the target to `red` / 255 and copies it into the ring as frame `index`.
void clear_and_copy(const gpu::GpuContext& ctx, render::Renderer& renderer, const gpu::OffscreenTarget& target,
                    Readback& ring, std::uint64_t index, std::uint8_t red) {
  gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, gpu::vk::LoadClear{{red / 255.0f, 0, 0, 1}});
  ring.copy(encoder, target, {.index = index, .dump = true});
  ASSERT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  ring.submitted();
}

TEST(ReadbackRing, RowPaddingFollowsTheWidthAndIsLeftOutOfThePixels) {
  const struct {
    std::uint32_t width;
    std::uint32_t pitch;
  } cases[] = {{64, 256}, {1, 256}, {65, 512}};
  const gpu::GpuContext& ctx = gpu::testing::context();
  for (const auto& c : cases) {
    render::Renderer renderer(ctx, kRingFormat);
    const gpu::OffscreenTarget target = renderer.offscreen_target(c.width, 3, kRingFormat);
    Readback ring(ctx, target);
    EXPECT_EQ(ring.padded_bytes_per_row(), c.pitch) << c.width;
    clear_and_copy(ctx, renderer, target, ring, 0, 200);
    const std::vector<ReadFrame> frames = ring.drain();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].rgba.size(), std::size_t{c.width} * 3 * 4) << c.width;
    EXPECT_EQ(frames[0].width, c.width);
    EXPECT_EQ(frames[0].height, 3u);
    EXPECT_EQ(frames[0].rgba[0], 200);
    EXPECT_EQ(frames[0].rgba[frames[0].rgba.size() - 4], 200) << "the last pixel of the last row";
  }
}

TEST(ReadbackRing, AFullRingHandsOutItsOldestFrameToMakeRoomAndFramesKeepTheirOrder) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  render::Renderer renderer(ctx, kRingFormat);
  const gpu::OffscreenTarget target = renderer.offscreen_target(8, 2, kRingFormat);
  Readback ring(ctx, target);
  EXPECT_TRUE(ring.drain().empty());
  std::vector<ReadFrame> out;
  for (std::uint64_t i = 0; i < 5; ++i) {
    const std::size_t pending = ring.pending();
    std::vector<ReadFrame> room = ring.make_room();
    // Only a ring holding three pending frames has to give one back first.
    EXPECT_EQ(room.size(), pending == 3 ? 1u : 0u) << i;
    for (ReadFrame& f : room) out.push_back(std::move(f));
    clear_and_copy(ctx, renderer, target, ring, i, static_cast<std::uint8_t>(10 * (i + 1)));
  }
  for (ReadFrame& f : ring.drain()) out.push_back(std::move(f));
  ASSERT_EQ(out.size(), 5u);
  for (std::uint64_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out[i].tag.index, i);
    EXPECT_EQ(out[i].rgba[0], 10 * (i + 1)) << "frame " << i << " holds its own pixels";
  }
}

}  // namespace
}  // namespace kelp::tooling::record
