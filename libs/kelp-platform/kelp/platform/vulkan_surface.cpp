/*
 * Makes a window's Vulkan surface and answers what an adapter can do with it. Creation checks its
 * inputs and the display first, then lets the window make the surface for its platform; the
 * resulting object shares ownership of instance and window. The queries ask the driver afresh on
 * each call and keep nothing, and a failed query reads as an empty answer, not an error.
 */
#include "kelp/platform/vulkan_surface.h"

#include <utility>

#include "kelp/platform/display_gone.h"

namespace kelp::platform {

VulkanSurface::VulkanSurface(Key, std::shared_ptr<gpu::vk::Instance> instance, std::shared_ptr<PlatformWindow> window,
                             VkSurfaceKHR surface)
    : instance_(std::move(instance)), window_(std::move(window)), surface_(surface) {}

VulkanSurface::~VulkanSurface() {
  // Runs before the members are released, so the instance and the window are both still there, as
  // destroying the surface requires.
  if (surface_ != VK_NULL_HANDLE) vkDestroySurfaceKHR(instance_->handle(), surface_, nullptr);
}

std::expected<std::unique_ptr<VulkanSurface>, std::string> VulkanSurface::create(
    std::shared_ptr<gpu::vk::Instance> instance, std::shared_ptr<PlatformWindow> window) {
  if (!instance || !window) return std::unexpected(std::string("no window to make a surface for"));
  // Has to come before the surface is asked for, since a driver may crash on a display that has
  // hung up.
  if (display_gone(window->native_handle())) return std::unexpected(std::string("the display went away"));
  auto surface = window->create_vulkan_surface(instance->handle());
  if (!surface) return std::unexpected(surface.error().full());
  return std::make_unique<VulkanSurface>(Key{}, std::move(instance), std::move(window), *surface);
}

bool VulkanSurface::can_present(const gpu::vk::Adapter& adapter) const {
  VkBool32 supported = VK_FALSE;
  if (vkGetPhysicalDeviceSurfaceSupportKHR(adapter.physical, adapter.queue_family, surface_, &supported) !=
      VK_SUCCESS) {
    return false;
  }
  // Queue support alone is not enough: a swapchain also needs a format to be created with.
  return supported == VK_TRUE && !formats(adapter).empty();
}

VkSurfaceCapabilitiesKHR VulkanSurface::capabilities(const gpu::vk::Adapter& adapter) const {
  // Zeroed so that a failed query reports no capabilities, which leaves alpha_modes with an empty
  // list.
  VkSurfaceCapabilitiesKHR caps{};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(adapter.physical, surface_, &caps);
  return caps;
}

std::vector<gpu::AlphaMode> VulkanSurface::alpha_modes(const gpu::vk::Adapter& adapter) const {
  const VkCompositeAlphaFlagsKHR flags = capabilities(adapter).supportedCompositeAlpha;
  std::vector<gpu::AlphaMode> modes;
  if ((flags & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0) modes.push_back(gpu::AlphaMode::Opaque);
  if ((flags & VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR) != 0) modes.push_back(gpu::AlphaMode::PreMultiplied);
  if ((flags & VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR) != 0) modes.push_back(gpu::AlphaMode::PostMultiplied);
  if ((flags & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) != 0) modes.push_back(gpu::AlphaMode::Inherit);
  return modes;
}

std::vector<VkSurfaceFormatKHR> VulkanSurface::formats(const gpu::vk::Adapter& adapter) const {
  std::uint32_t count = 0;
  if (vkGetPhysicalDeviceSurfaceFormatsKHR(adapter.physical, surface_, &count, nullptr) != VK_SUCCESS) return {};
  std::vector<VkSurfaceFormatKHR> out(count);
  if (vkGetPhysicalDeviceSurfaceFormatsKHR(adapter.physical, surface_, &count, out.data()) != VK_SUCCESS) return {};
  // The second call writes back how many it filled, which may be fewer than first counted. Had the
  // list grown instead, the call would return VK_INCOMPLETE and the answer be empty.
  out.resize(count);
  return out;
}

std::vector<VkPresentModeKHR> VulkanSurface::present_modes(const gpu::vk::Adapter& adapter) const {
  std::uint32_t count = 0;
  if (vkGetPhysicalDeviceSurfacePresentModesKHR(adapter.physical, surface_, &count, nullptr) != VK_SUCCESS) return {};
  std::vector<VkPresentModeKHR> out(count);
  if (vkGetPhysicalDeviceSurfacePresentModesKHR(adapter.physical, surface_, &count, out.data()) != VK_SUCCESS) {
    return {};
  }
  out.resize(count);
  return out;
}

}  // namespace kelp::platform
