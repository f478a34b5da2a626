#pragma once
// What an overlay's GPU surface draws with, as the application reads it from
// the overlay's status, and the transparency the overlay asks of the surface.

#include <vulkan/vulkan.h>

#include <string>
#include <string_view>

#include "kelp/gpu/surface.h"
#include "kelp/gpu/vk/format.h"
#include "kelp/gpu/vk/instance.h"

namespace kelp::windows::overlay {

std::string_view alpha_mode_name(gpu::AlphaMode mode);
std::string_view format_name(gpu::vk::TextureFormat format);

// "<backend> on <adapter> (<device type>), <alpha mode>, <format>".
std::string surface_description(std::string_view backend, std::string_view adapter, gpu::vk::DeviceType type,
                                gpu::AlphaMode alpha, gpu::vk::TextureFormat format);

// The overlay's composite alpha: pre-multiplied, else post-multiplied, else
// inherit. A surface that offers none of them is drawn opaque, and says so
// on standard error.
gpu::AlphaMode overlay_alpha(VkCompositeAlphaFlagsKHR offered, std::string_view name);

}  // namespace kelp::windows::overlay
