/*
 * Clears a surface's swapchain images to one colour through Vulkan and presents them. The
 * constructor sets up the device, swapchain and synchronisation objects; if the device, format or
 * swapchain step fails, it stores the reason in failure_, which present then returns on each call.
 * A present acquires an image, records and submits the clear, queues the image for display and
 * waits for the queue to drain. Because of that wait, frames never overlap, and one pair of
 * semaphores and one fence serve them all.
 */
#include "kelp/platform/testing/clear_presenter.h"

#include <algorithm>

namespace kelp::platform::testing {
namespace {

std::string failed(const char* what, VkResult r) { return std::string(what) + " failed (" + std::to_string(r) + ")"; }

// Records a layout change for the first mip level and layer of a colour image, without moving it
// between queue families. The access and stage pairs say which work has to finish before the
// change and which has to wait for it.
void barrier(VkCommandBuffer cb, VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src,
             VkAccessFlags dst, VkPipelineStageFlags src_stage, VkPipelineStageFlags dst_stage) {
  const VkImageMemoryBarrier b{
      .sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
      .srcAccessMask = src,
      .dstAccessMask = dst,
      .oldLayout = from,
      .newLayout = to,
      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .image = image,
      .subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1},
  };
  vkCmdPipelineBarrier(cb, src_stage, dst_stage, 0, 0, nullptr, 0, nullptr, 1, &b);
}

}  // namespace

// A single queue does both the clearing and the presenting, so the adapter's queue family has to
// support both for this surface.
ClearPresenter::ClearPresenter(const VulkanSurface& surface, const gpu::vk::Adapter& adapter, PhysicalSize size) {
  const float priority = 1.0f;
  const VkDeviceQueueCreateInfo queue_info{
      .sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO,
      .queueFamilyIndex = adapter.queue_family,
      .queueCount = 1,
      .pQueuePriorities = &priority,
  };
  const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  const VkDeviceCreateInfo device_info{
      .sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
      .queueCreateInfoCount = 1,
      .pQueueCreateInfos = &queue_info,
      .enabledExtensionCount = 1,
      .ppEnabledExtensionNames = extensions,
  };
  if (const VkResult r = vkCreateDevice(adapter.physical, &device_info, nullptr, &device_); r != VK_SUCCESS) {
    failure_ = failed("vkCreateDevice", r);
    return;
  }
  vkGetDeviceQueue(device_, adapter.queue_family, 0, &queue_);

  const auto formats = surface.formats(adapter);
  // A UNORM format stores the clear colour without sRGB encoding, so a channel of 0.5 ends up as
  // about 128 of 255.
  const auto unorm = std::find_if(formats.begin(), formats.end(), [](const VkSurfaceFormatKHR& f) {
    return f.format == VK_FORMAT_B8G8R8A8_UNORM;
  });
  if (unorm == formats.end()) {
    failure_ = "the surface offers no B8G8R8A8_UNORM format";
    return;
  }
  const VkSurfaceCapabilitiesKHR caps = surface.capabilities(adapter);
  // Asks for at least two images even where the surface would allow one. The transfer usage is
  // what permits vkCmdClearColorImage, and FIFO is the present mode every Vulkan surface has to
  // support. The extent comes from `size` and stays fixed, as the swapchain is created only here.
  const VkSwapchainCreateInfoKHR info{
      .sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR,
      .surface = surface.handle(),
      .minImageCount = std::max(caps.minImageCount, 2u),
      .imageFormat = unorm->format,
      .imageColorSpace = unorm->colorSpace,
      .imageExtent = {size.width, size.height},
      .imageArrayLayers = 1,
      .imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
      .imageSharingMode = VK_SHARING_MODE_EXCLUSIVE,
      .preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR,
      .compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR,
      .presentMode = VK_PRESENT_MODE_FIFO_KHR,
      .clipped = VK_TRUE,
  };
  if (const VkResult r = vkCreateSwapchainKHR(device_, &info, nullptr, &swapchain_); r != VK_SUCCESS) {
    failure_ = failed("vkCreateSwapchainKHR", r);
    return;
  }
  std::uint32_t count = 0;
  // The first call only asks for the count, the second fills the vector. The images belong to the
  // swapchain and are not destroyed separately.
  vkGetSwapchainImagesKHR(device_, swapchain_, &count, nullptr);
  images_.resize(count);
  vkGetSwapchainImagesKHR(device_, swapchain_, &count, images_.data());
  const VkCommandPoolCreateInfo pool{
      .sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO,
      .flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT,
      .queueFamilyIndex = adapter.queue_family,
  };
  vkCreateCommandPool(device_, &pool, nullptr, &pool_);
  const VkSemaphoreCreateInfo sem{.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  vkCreateSemaphore(device_, &sem, nullptr, &acquired_);
  vkCreateSemaphore(device_, &sem, nullptr, &rendered_);
  // Created unsignalled, as vkQueueSubmit requires; present resets it after each wait to keep that
  // true for the next frame.
  const VkFenceCreateInfo fence{.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  vkCreateFence(device_, &fence, nullptr, &done_);
}

ClearPresenter::~ClearPresenter() {
  // Everything else is created from the device, so without one there is nothing to release.
  if (device_ == VK_NULL_HANDLE) return;
  // Vulkan objects must not be destroyed while the queue still uses them. The null tests that
  // follow allow for a constructor that returned early, and the device goes last because the
  // others belong to it.
  vkDeviceWaitIdle(device_);
  if (done_ != VK_NULL_HANDLE) vkDestroyFence(device_, done_, nullptr);
  if (rendered_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, rendered_, nullptr);
  if (acquired_ != VK_NULL_HANDLE) vkDestroySemaphore(device_, acquired_, nullptr);
  if (pool_ != VK_NULL_HANDLE) vkDestroyCommandPool(device_, pool_, nullptr);
  if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(device_, swapchain_, nullptr);
  vkDestroyDevice(device_, nullptr);
}

std::expected<void, std::string> ClearPresenter::present(std::array<float, 4> rgba) {
  if (!failure_.empty()) return std::unexpected(failure_);
  std::uint32_t index = 0;
  // The call may return before the image is ready for writing; acquired_ signals that moment and
  // the submit waits for it. A suboptimal result still delivers a usable image, so it is not an
  // error.
  if (const VkResult r = vkAcquireNextImageKHR(device_, swapchain_, UINT64_MAX, acquired_, VK_NULL_HANDLE, &index);
      r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    return std::unexpected(failed("vkAcquireNextImageKHR", r));
  }
  VkCommandBuffer cb = VK_NULL_HANDLE;
  const VkCommandBufferAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
      .commandPool = pool_,
      .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
      .commandBufferCount = 1,
  };
  vkAllocateCommandBuffers(device_, &alloc, &cb);
  const VkCommandBufferBeginInfo begin{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
      .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT,
  };
  vkBeginCommandBuffer(cb, &begin);
  const VkImage image = images_[index];
  // Starting from the undefined layout discards the old contents, which the clear overwrites
  // anyway, and also suits an image never used before. The source stage matches wait_stage below,
  // so the layout change cannot run before acquired_ is signalled.
  barrier(cb, image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT,
          VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT);
  const VkClearColorValue colour{.float32 = {rgba[0], rgba[1], rgba[2], rgba[3]}};
  const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdClearColorImage(cb, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &colour, 1, &range);
  // Presenting requires this layout. No destination access is named because the wait on rendered_
  // makes the writes visible to the presentation.
  barrier(cb, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
          VK_ACCESS_TRANSFER_WRITE_BIT, 0, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT);
  vkEndCommandBuffer(cb);
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
  const VkSubmitInfo submit{
      .sType = VK_STRUCTURE_TYPE_SUBMIT_INFO,
      .waitSemaphoreCount = 1,
      .pWaitSemaphores = &acquired_,
      .pWaitDstStageMask = &wait_stage,
      .commandBufferCount = 1,
      .pCommandBuffers = &cb,
      .signalSemaphoreCount = 1,
      .pSignalSemaphores = &rendered_,
  };
  if (const VkResult r = vkQueueSubmit(queue_, 1, &submit, done_); r != VK_SUCCESS) {
    return std::unexpected(failed("vkQueueSubmit", r));
  }
  const VkPresentInfoKHR present{
      .sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
      .waitSemaphoreCount = 1,
      .pWaitSemaphores = &rendered_,
      .swapchainCount = 1,
      .pSwapchains = &swapchain_,
      .pImageIndices = &index,
  };
  // The result is kept until after the cleanup, so the fence is reset and the command buffer freed
  // even when presenting fails.
  const VkResult presented = vkQueuePresentKHR(queue_, &present);
  vkWaitForFences(device_, 1, &done_, VK_TRUE, UINT64_MAX);
  vkResetFences(device_, 1, &done_);
  // The fence covers only the submitted commands; draining the queue also takes in the present's
  // wait on rendered_, which the next frame signals again.
  vkQueueWaitIdle(queue_);
  vkFreeCommandBuffers(device_, pool_, 1, &cb);
  if (presented != VK_SUCCESS && presented != VK_SUBOPTIMAL_KHR) return std::unexpected(failed("vkQueuePresentKHR", presented));
  return {};
}

}  // namespace kelp::platform::testing
