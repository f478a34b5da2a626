#pragma once
// A small float colour target for tests of full-screen passes: drawn into, copied out and
// read back as four floats a pixel.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/resources.h"

namespace kelp::gpu::testing {

struct FloatPixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::array<float, 4>> values;
  const std::array<float, 4>& at(std::uint32_t x, std::uint32_t y) const { return values.at(y * width + x); }
};

struct FloatTarget {
  std::shared_ptr<vk::Texture> texture;
  std::shared_ptr<vk::TextureView> view;
  std::uint32_t width = 0, height = 0;

  // Copies the target out after the encoder's commands, submits and waits.
  FloatPixels read(const GpuContext& ctx, vk::CommandEncoder encoder) const;
};

// An Rgba32Float (or Rgba16Float) target with render, sampling and copy usages.
// An IEEE half-precision value (as a read-back 16-bit float channel holds it) as a float.
float half_to_float(std::uint16_t h);

FloatTarget float_target(const GpuContext& ctx, std::uint32_t width, std::uint32_t height,
                         vk::TextureFormat format = vk::TextureFormat::Rgba32Float);

// A buffer holding `bytes`, made mapped and filled.
std::shared_ptr<vk::Buffer> filled_buffer(const GpuContext& ctx, const char* label, std::uint32_t usage,
                                          const void* bytes, std::uint64_t size);

}  // namespace kelp::gpu::testing
