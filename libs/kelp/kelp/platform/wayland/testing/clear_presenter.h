#pragma once
// Presents frames cleared to one colour on a window's Vulkan surface, through a
// swapchain on a device of its own: enough to see a surface show what the GPU
// drew, without the renderer.

#include <vulkan/vulkan.h>

#include <expected>
#include <string>
#include <vector>

#include "kelp/platform/vulkan_surface.h"
#include "kelp/platform/wayland/testing/headless_sway.h"

namespace kelp::platform::wayland::testing {

class ClearPresenter {
 public:
  // Opens a device with swapchains on the first adapter that can present to
  // `surface`, and a swapchain of `size`.
  static std::expected<std::unique_ptr<ClearPresenter>, std::string> create(const VulkanSurface& surface,
                                                                             PhysicalSize size);
  ~ClearPresenter();
  ClearPresenter(const ClearPresenter&) = delete;
  ClearPresenter& operator=(const ClearPresenter&) = delete;

  // Clears the next swapchain image to `colour` and presents it, telling
  // `window` just before; waits until the GPU finished.
  std::expected<void, std::string> present(Rgb colour, PlatformWindow& window);

  VkFormat format() const { return format_; }

 private:
  ClearPresenter() = default;

  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  std::uint32_t family_ = 0;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  VkFormat format_ = VK_FORMAT_UNDEFINED;
  std::vector<VkImage> images_;
  VkCommandPool pool_ = VK_NULL_HANDLE;
  VkSemaphore acquired_ = VK_NULL_HANDLE;
  VkSemaphore drawn_ = VK_NULL_HANDLE;
  VkFence fence_ = VK_NULL_HANDLE;
};

}  // namespace kelp::platform::wayland::testing
