/*
 * Creates the buffers and targets that full-screen pass tests draw with, and brings the pixels
 * back to the CPU. A read adds its copy behind the caller's commands in the same encoder, submits,
 * blocks until the mapping callback has run, and unpacks the padded rows into a tight list. A
 * failed submission or mapping is fatal, so a returned result is complete.
 */
#include "kelp/gpu/testing/float_target.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/fatal.h"

namespace kelp::gpu::testing {

float half_to_float(std::uint16_t h) {
  const std::uint32_t sign = (h & 0x8000u) << 16;
  const std::uint32_t exp = (h >> 10) & 0x1F;
  const std::uint32_t man = h & 0x3FF;
  // Zero and subnormals have no implicit leading one: the value is man * 2^-24, and a set sign
  // with man 0 gives -0.
  if (exp == 0) {
    const float v = std::ldexp(static_cast<float>(man), -24);
    return sign ? -v : v;
  }
  // Infinity when man is 0, otherwise NaN with its payload bits kept.
  if (exp == 31) return std::bit_cast<float>(sign | 0x7F800000u | (man << 13));
  // Moves the exponent bias from 15 to 127, hence + 112: 0x3C00 has exponent 15, which becomes
  // 127, giving 1.0.
  return std::bit_cast<float>(sign | ((exp + 112) << 23) | (man << 13));
}

std::shared_ptr<vk::Buffer> filled_buffer(const GpuContext& ctx, const char* label, std::uint32_t usage,
                                          const void* bytes, std::uint64_t size) {
  auto buffer = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = label, .size = size, .usage = usage, .mapped_at_creation = true});
  std::memcpy(buffer->mapped_range().data(), bytes, size);
  buffer->unmap();
  return buffer;
}

FloatTarget float_target(const GpuContext& ctx, std::uint32_t width, std::uint32_t height, vk::TextureFormat format) {
  auto texture = std::make_shared<vk::Texture>(
      ctx.device, vk::TextureDesc{.label = "offscreen",
                                  .width = width,
                                  .height = height,
                                  .format = format,
                                  .usage = vk::texture_usage::COPY_SRC | vk::texture_usage::COPY_DST |
                                           vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::RENDER_ATTACHMENT});
  return {texture, std::make_shared<vk::TextureView>(texture), width, height};
}

FloatPixels FloatTarget::read(const GpuContext& ctx, vk::CommandEncoder encoder) const {
  const std::uint32_t texel = *vk::texel_bytes(texture->format());
  // Rows are copied at a multiple of 256 bytes: 45 pixels of 16 bytes are 720, padded to 768.
  const std::uint32_t padded = (width * texel + 255) / 256 * 256;
  auto readback = std::make_shared<vk::Buffer>(
      ctx.device, vk::BufferDesc{.label = "readback",
                                 .size = static_cast<std::uint64_t>(padded) * height,
                                 .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST});
  encoder.copy_texture_to_buffer(texture, 0, 0, {width, height}, readback, 0, padded);
  if (!ctx.queue->submit(encoder.finish())) base::fatal("float target: submission failed");
  bool mapped = false;
  vk::Buffer::map_async(readback, vk::MapMode::Read, [&](vk::WorkResult r) { mapped = r == vk::WorkResult::Done; });
  ctx.device->poll(true);
  if (!mapped) base::fatal("float target: read-back failed");
  FloatPixels out{width, height, {}};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(readback->mapped_range().data());
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = bytes + static_cast<std::size_t>(y) * padded + static_cast<std::size_t>(x) * texel;
      std::array<float, 4> v{};
      // Other formats are read as four 32-bit floats, so they must have 16-byte texels.
      if (texture->format() == vk::TextureFormat::Rgba16Float) {
        for (std::size_t i = 0; i < 4; ++i) {
          std::uint16_t h;
          std::memcpy(&h, p + 2 * i, 2);
          v[i] = half_to_float(h);
        }
      } else {
        std::memcpy(v.data(), p, 16);
      }
      // Appended row by row, which gives the y * width + x order that FloatPixels::at expects.
      out.values.push_back(v);
    }
  }
  readback->unmap();
  return out;
}

}  // namespace kelp::gpu::testing
