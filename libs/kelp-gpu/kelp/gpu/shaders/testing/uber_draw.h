#pragma once
// Draws a list of instances with the uber pipeline into an offscreen target and reads
// the pixels back: the test bench of the shader's kinds.

#include <array>
#include <cstdint>
#include <vector>

#include "kelp/gpu/vk/format.h"
#include "kelp/draw/instance.h"

namespace kelp::gpu::shaders::testing {

struct UberScene {
  std::uint32_t width = 32, height = 32;
  vk::TextureFormat format = vk::TextureFormat::Rgba8Unorm;
  std::vector<draw::Instance> instances;
  // The first glyph atlas page: rows of 2048 coverage bytes from the top, at most 2048
  // (rows not given, all of them when empty, are zero).
  std::vector<std::uint8_t> atlas;
  // The image atlas: straight-alpha sRGB-encoded RGBA texels (empty: one clear texel).
  std::uint32_t image_width = 0, image_height = 0;
  std::vector<std::uint8_t> image;
  // Drawn in runs of one kind, each by its kind's own pipeline, as the renderer draws;
  // else all at once by the every-kind pipeline.
  bool by_kind = false;
};

// Pixels as four floats each, premultiplied, whatever the target format.
struct Pixels {
  std::uint32_t width = 0, height = 0;
  std::vector<std::array<float, 4>> values;
  const std::array<float, 4>& at(std::uint32_t x, std::uint32_t y) const { return values.at(y * width + x); }
};

Pixels draw(const UberScene& scene);

}  // namespace kelp::gpu::shaders::testing
