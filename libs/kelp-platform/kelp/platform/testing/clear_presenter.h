#pragma once
// The least a window needs to show a frame: a device with a swapchain on the
// window's Vulkan surface that clears the next image to one colour and
// presents it. Tests only; the renderer draws real frames.

#include <vulkan/vulkan.h>

#include <array>
#include <expected>
#include <string>
#include <vector>

#include "kelp/gpu/vk/instance.h"
#include "kelp/platform/vulkan_surface.h"

namespace kelp::platform::testing {

class ClearPresenter {
 public:
  ClearPresenter(const VulkanSurface& surface, const gpu::vk::Adapter& adapter, PhysicalSize size);
  ~ClearPresenter();
  ClearPresenter(const ClearPresenter&) = delete;
  ClearPresenter& operator=(const ClearPresenter&) = delete;

  // Empty when the device and swapchain were made, else what failed.
  const std::string& failure() const { return failure_; }
  // Clears the next image to `rgba` (UNORM) and presents it; waits for the queue.
  std::expected<void, std::string> present(std::array<float, 4> rgba);

 private:
  std::string failure_;
  VkDevice device_ = VK_NULL_HANDLE;
  VkQueue queue_ = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  std::vector<VkImage> images_;
  VkCommandPool pool_ = VK_NULL_HANDLE;
  VkSemaphore acquired_ = VK_NULL_HANDLE;
  VkSemaphore rendered_ = VK_NULL_HANDLE;
  VkFence done_ = VK_NULL_HANDLE;
};

}  // namespace kelp::platform::testing
