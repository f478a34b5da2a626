/*
 * Maps the layer's own texture formats to Vulkan ones and answers the questions copy and pipeline
 * code has about them. The functions hold no state and depend only on their argument, so they can
 * be called from any thread.
 */
#include "kelp/gpu/vk/format.h"

namespace kelp::gpu::vk {

VkFormat to_vk(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return VK_FORMAT_R8_UNORM;
    case TextureFormat::Rg8Unorm: return VK_FORMAT_R8G8_UNORM;
    case TextureFormat::R16Float: return VK_FORMAT_R16_SFLOAT;
    case TextureFormat::R32Float: return VK_FORMAT_R32_SFLOAT;
    case TextureFormat::Rgba8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case TextureFormat::Rgba8UnormSrgb: return VK_FORMAT_R8G8B8A8_SRGB;
    case TextureFormat::Bgra8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case TextureFormat::Bgra8UnormSrgb: return VK_FORMAT_B8G8R8A8_SRGB;
    // Vulkan names packed formats from the highest bit down, so A2B10G10R10 keeps red in the
    // lowest ten bits, which is the rgb10a2 order.
    case TextureFormat::Rgb10a2Unorm: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    case TextureFormat::Rg16Float: return VK_FORMAT_R16G16_SFLOAT;
    case TextureFormat::Rgba16Float: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case TextureFormat::Rgba32Float: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case TextureFormat::Depth16Unorm: return VK_FORMAT_D16_UNORM;
    case TextureFormat::Depth24Plus: return VK_FORMAT_D32_SFLOAT;  // "at least 24 bits": every device has D32
    case TextureFormat::Depth32Float: return VK_FORMAT_D32_SFLOAT;
  }
  // The switch has no default, so compilers that check enum switches can point at a newly added
  // format. Only a value outside the enumerators gets here.
  return VK_FORMAT_UNDEFINED;
}

std::optional<std::uint32_t> texel_bytes(TextureFormat format) {
  switch (format) {
    case TextureFormat::R8Unorm: return 1;
    case TextureFormat::Rg8Unorm:
    case TextureFormat::R16Float:
    case TextureFormat::Depth16Unorm: return 2;
    case TextureFormat::R32Float:
    case TextureFormat::Rgba8Unorm:
    case TextureFormat::Rgba8UnormSrgb:
    case TextureFormat::Bgra8Unorm:
    case TextureFormat::Bgra8UnormSrgb:
    case TextureFormat::Rgb10a2Unorm:
    case TextureFormat::Rg16Float:
    case TextureFormat::Depth32Float: return 4;
    case TextureFormat::Rgba16Float: return 8;
    case TextureFormat::Rgba32Float: return 16;
    // No size is given although to_vk picks a four-byte format here, so callers must handle
    // nullopt before working out a row length.
    case TextureFormat::Depth24Plus: return std::nullopt;
  }
  return std::nullopt;
}

bool is_srgb(TextureFormat format) {
  return format == TextureFormat::Rgba8UnormSrgb || format == TextureFormat::Bgra8UnormSrgb;
}

bool is_depth(TextureFormat format) {
  return format == TextureFormat::Depth16Unorm || format == TextureFormat::Depth24Plus ||
         format == TextureFormat::Depth32Float;
}

}  // namespace kelp::gpu::vk
