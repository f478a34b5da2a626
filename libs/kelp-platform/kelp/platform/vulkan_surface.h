#pragma once
// The Vulkan surface of a platform window, and what adapter choice asks of it.

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "kelp/gpu/surface.h"
#include "kelp/gpu/vk/instance.h"
#include "kelp/platform/window.h"

namespace kelp::platform {

class VulkanSurface final : public gpu::Surface {
  struct Key {};

 public:
  VulkanSurface(Key, std::shared_ptr<gpu::vk::Instance> instance, std::shared_ptr<PlatformWindow> window,
                VkSurfaceKHR surface);
  ~VulkanSurface() override;
  VulkanSurface(const VulkanSurface&) = delete;
  VulkanSurface& operator=(const VulkanSurface&) = delete;

  static std::expected<std::unique_ptr<VulkanSurface>, std::string> create(
      std::shared_ptr<gpu::vk::Instance> instance, std::shared_ptr<PlatformWindow> window);

  VkSurfaceKHR handle() const { return surface_; }
  const std::shared_ptr<gpu::vk::Instance>& instance() const { return instance_; }
  const std::shared_ptr<PlatformWindow>& window() const { return window_; }

  bool can_present(const gpu::vk::Adapter& adapter) const override;
  std::vector<gpu::AlphaMode> alpha_modes(const gpu::vk::Adapter& adapter) const override;

  // The surface's capabilities, formats and present modes with `adapter`.
  VkSurfaceCapabilitiesKHR capabilities(const gpu::vk::Adapter& adapter) const;
  std::vector<VkSurfaceFormatKHR> formats(const gpu::vk::Adapter& adapter) const;
  std::vector<VkPresentModeKHR> present_modes(const gpu::vk::Adapter& adapter) const;

 private:
  std::shared_ptr<gpu::vk::Instance> instance_;
  std::shared_ptr<PlatformWindow> window_;  // outlives the surface
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
};

namespace surface {

// Creates the GPU surface of `window` with `instance`; the failure as text.
inline std::expected<std::unique_ptr<VulkanSurface>, std::string> create(std::shared_ptr<gpu::vk::Instance> instance,
                                                                         std::shared_ptr<PlatformWindow> window) {
  return VulkanSurface::create(std::move(instance), std::move(window));
}

}  // namespace surface

}  // namespace kelp::platform
