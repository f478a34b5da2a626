/*
 * Gives the GPU code a layer surface's size in pixels and a Vulkan surface made on its Wayland
 * handles. The handles stay owned by the LayerSurface, so the Vulkan surface must be destroyed
 * before it.
 */
#include "kelp/windows/overlay/layer_window.h"

#include <vulkan/vulkan.h>
#include <vulkan/vulkan_wayland.h>
#include <wayland-client.h>

#include <cmath>

namespace kelp::windows::overlay {

// Each side rounds to the nearest pixel: 100.4 points at scale 2 give 201.
platform::PhysicalSize LayerWindow::inner_size() const {
  return {static_cast<std::uint32_t>(std::lround(size_.width * scale_)),
          static_cast<std::uint32_t>(std::lround(size_.height * scale_))};
}

std::expected<VkSurfaceKHR, base::Error> LayerWindow::create_vulkan_surface(VkInstance instance) const {
  // The lookup yields null unless the instance was created with the Wayland surface extension.
  const auto create =
      reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateWaylandSurfaceKHR"));
  if (create == nullptr) return std::unexpected(base::Error("the Vulkan instance has no Wayland surfaces"));
  const VkWaylandSurfaceCreateInfoKHR info{
      .sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR,
      .display = layer_->display(),
      .surface = layer_->surface(),
  };
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  if (create(instance, &info, nullptr, &surface) != VK_SUCCESS) {
    return std::unexpected(base::Error("could not create a Vulkan surface for the layer surface"));
  }
  return surface;
}

}  // namespace kelp::windows::overlay
