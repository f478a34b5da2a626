/*
 * Exercises the belt on the shared test GPU context. Placement tests inspect pending copies and
 * chunk sizes without submitting, reuse tests flush and poll so that the mapping callbacks run,
 * and one test reads uploaded bytes back. Polling only brings a chunk as far as the channel; it
 * reaches the free list on receive_chunks or on a write that finds no room in an active chunk.
 */
#include "kelp/gpu/staging_belt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "kelp/gpu/offscreen.h"
#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu {
namespace {

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * 1024;

// GoogleTest builds a new fixture for each test, so each belt starts with empty lists and epoch 0,
// while the context is shared.
class StagingBeltTest : public ::testing::Test {
 protected:
  // Must stay declared before belt, whose initializer reads it.
  const GpuContext& ctx = testing::context();
  StagingBelt belt{ctx.device, ctx.queue};

  std::shared_ptr<vk::Buffer> buffer(std::uint64_t size, std::uint32_t extra = 0) const {
    return std::make_shared<vk::Buffer>(ctx.device, vk::BufferDesc{
                                                        .label = "target",
                                                        .size = size,
                                                        .usage = vk::buffer_usage::COPY_DST | extra,
                                                    });
  }
  std::shared_ptr<vk::Texture> texture(std::uint32_t w, std::uint32_t h, vk::TextureFormat f) const {
    return std::make_shared<vk::Texture>(
        ctx.device, vk::TextureDesc{.label = "t", .width = w, .height = h, .format = f,
                                    .usage = vk::texture_usage::COPY_DST | vk::texture_usage::COPY_SRC});
  }
  // Submits what is staged and lets the chunks come back.
  void flush_and_wait() {
    belt.flush();
    ctx.device->poll(true);
  }
  // Works for either kind of copy because both have a source_offset member.
  static std::uint64_t source_offset(const PendingCopy& c) {
    return std::visit([](const auto& x) { return x.source_offset; }, c);
  }
};

// A counting pattern that starts at first and wraps after 255, so shifted or swapped bytes show up
// in a comparison.
std::vector<std::byte> bytes(std::size_t n, std::uint8_t first = 0) {
  std::vector<std::byte> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::byte>(first + i);
  return out;
}

TEST_F(StagingBeltTest, WritesAreAlignedInOneChunk) {
  const auto target = buffer(1024);
  const auto tex = texture(4, 4, vk::TextureFormat::Rgba8Unorm);
  // An empty write returns before it reserves space or sets the dirty flag.
  belt.write_buffer(target, 0, {});
  EXPECT_FALSE(belt.dirty());
  EXPECT_TRUE(belt.pending().empty());

  belt.write_buffer(target, 0, bytes(12));
  belt.write_buffer(target, 64, bytes(4));
  belt.write_texture(tex, 0, bytes(64));
  const auto pending = belt.pending();
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(source_offset(pending[0]), 0u);
  EXPECT_EQ(source_offset(pending[1]), 16u);  // 12 bytes reserved, next start at 8-byte alignment
  // The second write ends at 16 + 4 = 20, and texture data starts at the next multiple of 256.
  EXPECT_EQ(source_offset(pending[2]), 256u);
  EXPECT_EQ(std::get<BufferCopy>(pending[0]).size, 12u);
  // The four texture rows take 256 bytes each, so everything ends at 1280, well inside one minimum
  // chunk.
  EXPECT_EQ(belt.active_chunk_sizes(), std::vector<std::uint64_t>{CHUNK_MINIMUM});
  EXPECT_TRUE(belt.dirty());
}

TEST_F(StagingBeltTest, TextureRowsArePaddedAndPartialRowsIgnored) {
  const auto tex = texture(100, 8, vk::TextureFormat::Rgba8Unorm);
  // A row is 100 * 4 = 400 bytes, padded to 512; 1700 bytes hold four rows and a remainder. The
  // next write is one byte short of a row and records nothing.
  belt.write_texture(tex, 2, bytes(1700));
  belt.write_texture(tex, 0, bytes(399));
  const auto pending = belt.pending();
  ASSERT_EQ(pending.size(), 1u);
  const auto& copy = std::get<TextureCopy>(pending[0]);
  EXPECT_EQ(copy.rows, 4u);
  EXPECT_EQ(copy.first_row, 2u);
  EXPECT_EQ(copy.bytes_per_row, 512u);
  EXPECT_EQ(copy.staged, 4u * 512u);
  EXPECT_EQ(belt.staged_bytes(), 4u * 512u);
}

TEST_F(StagingBeltTest, ChunksArePowersOfTwoAndBigOnesAreNotKept) {
  const auto target = buffer(2 * MiB);
  belt.write_buffer(target, 0, bytes(300 * KiB));
  // The first chunk has 212 KiB left, too little for 1.5 MiB, so a second one of 2 MiB is made.
  // That one exceeds the 1 MiB cap and is dropped on return.
  belt.write_buffer(target, 0, bytes(3 * MiB / 2));
  EXPECT_EQ(belt.active_chunk_sizes(), (std::vector<std::uint64_t>{512 * KiB, 2 * MiB}));
  flush_and_wait();
  belt.receive_chunks();
  EXPECT_EQ(belt.free_chunk_sizes(), std::vector<std::uint64_t>{512 * KiB});
}

TEST_F(StagingBeltTest, FreePoolKeepsAtMostEightChunksAndFourMiB) {
  const auto target = buffer(MiB);
  // Each write fills a whole chunk, so nine chunks come back. Together they are 1152 KiB, far
  // below the byte cap, so the count cap is what limits them.
  for (int i = 0; i < 9; ++i) belt.write_buffer(target, 0, bytes(CHUNK_MINIMUM));
  flush_and_wait();
  belt.receive_chunks();
  EXPECT_EQ(belt.free_chunk_sizes().size(), FREE_CHUNK_COUNT_CAP);

  // A separate belt, so the eight chunks kept above do not count. Its 5 MiB stay under the flush
  // threshold, and four of the five chunks fit the byte cap.
  StagingBelt big(ctx.device, ctx.queue);
  for (int i = 0; i < 5; ++i) big.write_buffer(target, 0, bytes(MiB));
  big.flush();
  ctx.device->poll(true);
  big.receive_chunks();
  const auto sizes = big.free_chunk_sizes();
  EXPECT_EQ(std::accumulate(sizes.begin(), sizes.end(), std::uint64_t{0}), FREE_BYTES_CAP);
}

TEST_F(StagingBeltTest, ReturnedChunkIsWrittenAgain) {
  const auto target = buffer(1024);
  belt.write_buffer(target, 0, bytes(64));
  flush_and_wait();
  // No receive_chunks is needed: with no active chunk, the write drains the channel itself. An
  // empty free list then shows reuse, as a newly made chunk would have left the returned one
  // there.
  belt.write_buffer(target, 0, bytes(64));
  EXPECT_EQ(belt.active_chunk_sizes(), std::vector<std::uint64_t>{CHUNK_MINIMUM});
  EXPECT_TRUE(belt.free_chunk_sizes().empty());
}

TEST_F(StagingBeltTest, MoreThanSixteenMiBStagedIsSubmittedFirst) {
  const auto target = buffer(10 * MiB);
  belt.write_buffer(target, 0, bytes(10 * MiB));
  const auto before = ctx.device->submitted();
  // 10 + 10 MiB passes the 16 MiB threshold, so the first write is submitted alone and only the
  // second remains staged.
  belt.write_buffer(target, 0, bytes(10 * MiB));
  EXPECT_EQ(ctx.device->submitted(), before + 1);
  EXPECT_EQ(belt.pending().size(), 1u);
  EXPECT_EQ(belt.staged_bytes(), 10 * MiB);
  ctx.device->poll(true);
}

TEST_F(StagingBeltTest, FinishIntoADroppedEncoderAdvancesTheEpochPerChunk) {
  const auto target = buffer(MiB);
  belt.write_buffer(target, 0, bytes(CHUNK_MINIMUM));
  belt.write_buffer(target, 0, bytes(CHUNK_MINIMUM));
  EXPECT_EQ(belt.epoch(), 0u);
  {
    vk::CommandEncoder encoder(ctx.device, "dropped");
    // Encoding alone empties the lists and clears the flag, whether or not the encoder is ever
    // submitted.
    belt.finish(encoder);
    EXPECT_FALSE(belt.dirty());
  }
  // Destroying the encoder must run both chunk callbacks with a result other than Done, without
  // any poll. Those chunks are not sent back, so the free list stays empty below.
  EXPECT_EQ(belt.epoch(), 2u);
  belt.receive_chunks();
  EXPECT_TRUE(belt.free_chunk_sizes().empty());
}

TEST_F(StagingBeltTest, NothingStagedRecordsNothing) {
  vk::CommandEncoder encoder(ctx.device, "frame");
  belt.finish(encoder);
  const auto before = ctx.device->submitted();
  belt.flush();
  EXPECT_EQ(ctx.device->submitted(), before);
}

// The staged bytes reach the GPU: a buffer write and padded texture rows read back.
TEST_F(StagingBeltTest, UploadsArriveThroughTheFramesEncoder) {
  const auto target = buffer(256, vk::buffer_usage::COPY_SRC);
  const auto readback = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "readback", .size = 256,
                                 .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST});
  const auto tex = texture(3, 2, vk::TextureFormat::Rgba8Unorm);
  const auto tex_readback = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "readback", .size = 512,
                                 .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST});
  belt.write_buffer(target, 8, bytes(16, 100));
  // Two rows of 3 * 4 = 12 bytes, holding 1 to 12 and 13 to 24.
  belt.write_texture(tex, 0, bytes(24, 1));
  vk::CommandEncoder encoder(ctx.device, "frame");
  // Has to precede the read-back copies in the same encoder, or they would fetch the contents from
  // before the upload.
  belt.finish(encoder);
  encoder.copy_buffer_to_buffer(target, 0, readback, 0, 256);
  encoder.copy_texture_to_buffer(tex, 0, 0, {3, 2}, tex_readback, 0, 256);
  ASSERT_TRUE(ctx.queue->submit(encoder.finish()));
  bool done = false;
  // The callback writes to a local by reference, so the poll below must run it before the test
  // returns.
  vk::Buffer::map_async(readback, vk::MapMode::Read, [&](vk::WorkResult r) { done = r == vk::WorkResult::Done; });
  vk::Buffer::map_async(tex_readback, vk::MapMode::Read, [](vk::WorkResult) {});
  ctx.device->poll(true);
  ASSERT_TRUE(done);
  const auto out = readback->mapped_range();
  EXPECT_EQ(std::memcmp(out.data() + 8, bytes(16, 100).data(), 16), 0);
  const auto rows = tex_readback->mapped_range();
  EXPECT_EQ(std::memcmp(rows.data(), bytes(12, 1).data(), 12), 0);
  // The read-back also uses 256 bytes a row, so the second row begins there.
  EXPECT_EQ(std::memcmp(rows.data() + 256, bytes(12, 13).data(), 12), 0);
}

TEST_F(StagingBeltTest, DepthTextureWriteStops) {
  const auto tex = std::make_shared<vk::Texture>(
      ctx.device, vk::TextureDesc{.label = "depth", .width = 4, .height = 4,
                                  .format = vk::TextureFormat::Depth24Plus,
                                  .usage = vk::texture_usage::RENDER_ATTACHMENT});
  // The format check comes before any staging, so the texture's missing copy usage plays no part.
  EXPECT_DEATH(belt.write_texture(tex, 0, bytes(64)), "a color format");
}

}  // namespace
}  // namespace kelp::gpu
