#pragma once
// Texture formats of the GPU layer and what the renderer needs to know of them.

#include <cstdint>
#include <optional>

#include <vulkan/vulkan.h>

namespace kelp::gpu::vk {

enum class TextureFormat : std::uint8_t {
  R8Unorm,
  Rg8Unorm,
  R16Float,
  R32Float,
  Rgba8Unorm,
  Rgba8UnormSrgb,
  Bgra8Unorm,
  Bgra8UnormSrgb,
  Rgb10a2Unorm,
  Rg16Float,
  Rgba16Float,
  Rgba32Float,
  Depth16Unorm,
  Depth24Plus,
  Depth32Float,
};

VkFormat to_vk(TextureFormat format);

// Bytes of one texel; none for formats that have no single copy size (packed depth).
std::optional<std::uint32_t> texel_bytes(TextureFormat format);

// True for a format that has a non-sRGB twin and encodes on write.
bool is_srgb(TextureFormat format);

bool is_depth(TextureFormat format);

}  // namespace kelp::gpu::vk
