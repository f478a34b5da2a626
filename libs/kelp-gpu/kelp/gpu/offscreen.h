#pragma once
// An offscreen colour target with its read-back buffer: what headless runs and the
// desktop compositor draw into.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu {

// A row of four-byte pixels rounded up to a multiple of 256 bytes.
constexpr std::uint32_t padded_bytes_per_row(std::uint32_t width) { return (width + 63) / 64 * 256; }

struct OffscreenTarget {
  std::shared_ptr<vk::Texture> texture;  // "offscreen"
  std::shared_ptr<vk::TextureView> view;
  std::shared_ptr<vk::Buffer> readback;  // "readback": padded row x height bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t padded_bytes_per_row = 0;

  // Records the copy of the texture into the read-back buffer.
  void encode_copy(vk::CommandEncoder& encoder) const;
  // Maps the read-back buffer after the submitted work, waits for it and returns the
  // rows without their padding (width x 4 bytes each); empty when the map failed.
  std::vector<std::uint8_t> read_pixels(const GpuContext& context) const;
};

// Maps `buffer` after the submitted work, waits for it and returns `height` rows of
// `width` x 4 bytes that lie `pitch` bytes apart in it; empty when the map failed.
std::vector<std::uint8_t> read_rows(const GpuContext& context, const std::shared_ptr<vk::Buffer>& buffer,
                                    std::uint32_t pitch, std::uint32_t width, std::uint32_t height);

// `height` rows of `width` x 4 bytes that lie `pitch` bytes apart from `offset` of a buffer.
struct RowBlock {
  std::uint64_t offset = 0;
  std::uint32_t pitch = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Maps `buffer` once after the submitted work, waits for it and returns each block's
// rows without their padding, in the blocks' order; empty when the map failed.
std::vector<std::vector<std::uint8_t>> read_row_blocks(const GpuContext& context,
                                                       const std::shared_ptr<vk::Buffer>& buffer,
                                                       std::span<const RowBlock> blocks);

OffscreenTarget offscreen_target(const GpuContext& context, std::uint32_t width, std::uint32_t height,
                                 vk::TextureFormat format);

}  // namespace kelp::gpu
