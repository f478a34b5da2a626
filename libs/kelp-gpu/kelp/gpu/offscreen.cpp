/*
 * Makes a colour target paired with a buffer the CPU can map, and copies rows out of such buffers
 * without their padding. A caller draws into the view, records `encode_copy`, submits, and only
 * then reads. `read_pixels` goes through `read_rows` to `read_row_blocks`, which does the mapping
 * for all three.
 */
#include "kelp/gpu/offscreen.h"

#include <cstring>
#include <utility>

namespace kelp::gpu {

OffscreenTarget offscreen_target(const GpuContext& context, std::uint32_t width, std::uint32_t height,
                                 vk::TextureFormat format) {
  auto texture = std::make_shared<vk::Texture>(
      context.device, vk::TextureDesc{
                          .label = "offscreen",
                          .width = width,
                          .height = height,
                          .format = format,
                          .usage = vk::texture_usage::COPY_SRC | vk::texture_usage::RENDER_ATTACHMENT,
                      });
  auto view = std::make_shared<vk::TextureView>(texture);
  // Width 65 needs 260 bytes a row and gets 512. The buffer's size and the copy's pitch both come
  // from this value and must agree.
  const std::uint32_t padded = padded_bytes_per_row(width);
  // The product is taken in 64 bits, so a large target does not wrap around.
  auto readback = std::make_shared<vk::Buffer>(
      context.device, vk::BufferDesc{
                          .label = "readback",
                          .size = static_cast<std::uint64_t>(padded) * height,
                          .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST,
                          .mapped_at_creation = false,
                      });
  return OffscreenTarget{
      .texture = std::move(texture),
      .view = std::move(view),
      .readback = std::move(readback),
      .width = width,
      .height = height,
      .padded_bytes_per_row = padded,
  };
}

void OffscreenTarget::encode_copy(vk::CommandEncoder& encoder) const {
  encoder.copy_texture_to_buffer(texture, 0, 0, {width, height}, readback, 0, padded_bytes_per_row);
}

std::vector<std::vector<std::uint8_t>> read_row_blocks(const GpuContext& context,
                                                       const std::shared_ptr<vk::Buffer>& buffer,
                                                       std::span<const RowBlock> blocks) {
  // The callback writes to this local by reference, so the wait must come before the function
  // returns. It stays false when the map fails.
  bool mapped = false;
  vk::Buffer::map_async(buffer, vk::MapMode::Read, [&mapped](vk::WorkResult r) { mapped = r == vk::WorkResult::Done; });
  context.device->poll(true);
  if (!mapped) return {};
  const auto bytes = buffer->mapped_range();
  std::vector<std::vector<std::uint8_t>> out;
  out.reserve(blocks.size());
  for (const RowBlock& block : blocks) {
    const std::size_t row = static_cast<std::size_t>(block.width) * 4;
    std::vector<std::uint8_t>& pixels = out.emplace_back(row * block.height);
    for (std::uint32_t y = 0; y < block.height; ++y) {
      // For width 65 and pitch 512, row 1 is read 512 bytes after the block's offset and written
      // at byte 260.
      std::memcpy(pixels.data() + y * row, bytes.data() + block.offset + static_cast<std::size_t>(y) * block.pitch, row);
    }
  }
  // `bytes` points into the mapping, so unmapping waits until every block is copied.
  buffer->unmap();
  return out;
}

std::vector<std::uint8_t> read_rows(const GpuContext& context, const std::shared_ptr<vk::Buffer>& buffer,
                                    std::uint32_t pitch, std::uint32_t width, std::uint32_t height) {
  const RowBlock block{.offset = 0, .pitch = pitch, .width = width, .height = height};
  std::vector<std::vector<std::uint8_t>> blocks = read_row_blocks(context, buffer, std::span(&block, 1));
  // One block was asked for, so an empty result can only mean that the map failed.
  if (blocks.empty()) return {};
  return std::move(blocks.front());
}

std::vector<std::uint8_t> OffscreenTarget::read_pixels(const GpuContext& context) const {
  return read_rows(context, readback, padded_bytes_per_row, width, height);
}

}  // namespace kelp::gpu
