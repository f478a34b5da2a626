/*
 * Shows one solid colour at a time on a window's Vulkan surface. The factory builds the whole
 * chain once, from device and queue through swapchain to command pool and synchronisation objects,
 * and each later call acquires an image, records a clear, submits it and queues the image for
 * presentation. Everything runs on a single queue, and a call that got as far as presenting waits
 * for the queue to drain before it returns. Frames therefore do not overlap, which is why one
 * fence and one pair of semaphores are enough.
 */
#include "kelp/platform/wayland/testing/clear_presenter.h"

#include <algorithm>
#include <cstdint>

namespace kelp::platform::wayland::testing {
namespace {

// Puts the raw VkResult number into the message, so an out-of-date swapchain reads
// "vkAcquireNextImageKHR failed (-1000001004)".
std::string failed(const char* what, VkResult result) {
  return std::string(what) + " failed (" + std::to_string(static_cast<int>(result)) + ")";
}

// Covers mip level 0 and array layer 0, the only ones these swapchain images have; the base
// indices are left out and so are zero. Both queue families are IGNORED because the image stays on
// one queue family and needs no ownership transfer.
VkImageMemoryBarrier barrier(VkImage image, VkImageLayout from, VkImageLayout to, VkAccessFlags src,
                             VkAccessFlags dst) {
  return VkImageMemoryBarrier{
      .sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
      .srcAccessMask = src,
      .dstAccessMask = dst,
      .oldLayout = from,
      .newLayout = to,
      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .image = image,
      .subresourceRange = {.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT, .levelCount = 1, .layerCount = 1},
  };
}

}  // namespace

std::expected<std::unique_ptr<ClearPresenter>, std::string> ClearPresenter::create(const VulkanSurface& surface,
                                                                                   PhysicalSize size) {
  // Owned from the start so that an early error return runs the destructor, which releases
  // whatever was created up to then.
  std::unique_ptr<ClearPresenter> p(new ClearPresenter());
  const auto adapters = surface.instance()->adapters();
  const auto adapter = std::find_if(adapters.begin(), adapters.end(),
                                    [&](const gpu::vk::Adapter& a) { return surface.can_present(a); });
  // Adapters are tried in the order the instance lists them, and an empty list ends here too.
  if (adapter == adapters.end()) return std::unexpected(std::string("no adapter can present to the surface"));
  // Kept because the command pool below must belong to the same family as the queue its buffers
  // are submitted to.
  p->family_ = adapter->queue_family;
  const float priority = 1.0f;
  const VkDeviceQueueCreateInfo queue{.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO,
                                      .queueFamilyIndex = p->family_,
                                      .queueCount = 1,
                                      .pQueuePriorities = &priority};
  // Swapchain functions may be used only on a device created with this extension enabled.
  const char* extensions[] = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  const VkDeviceCreateInfo device{.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
                                  .queueCreateInfoCount = 1,
                                  .pQueueCreateInfos = &queue,
                                  .enabledExtensionCount = 1,
                                  .ppEnabledExtensionNames = extensions};
  if (const VkResult r = vkCreateDevice(adapter->physical, &device, nullptr, &p->device_); r != VK_SUCCESS) {
    return std::unexpected(failed("vkCreateDevice", r));
  }
  // Index 0 is the only valid one, since a single queue was requested.
  vkGetDeviceQueue(p->device_, p->family_, 0, &p->queue_);

  const VkSurfaceCapabilitiesKHR caps = surface.capabilities(*adapter);
  const auto formats = surface.formats(*adapter);
  // A plain (not sRGB) format keeps the cleared bytes as they are.
  const auto plain = std::find_if(formats.begin(), formats.end(), [](const VkSurfaceFormatKHR& f) {
    // With such a format a byte of 51 is cleared as 51 / 255 = 0.2 and stored as 51 again. An sRGB
    // format would encode the 0.2 and store about 124, so a comparison with the requested colour
    // would fail.
    return f.format == VK_FORMAT_B8G8R8A8_UNORM || f.format == VK_FORMAT_R8G8B8A8_UNORM;
  });
  if (plain == formats.end()) return std::unexpected(std::string("the surface offers no 8-bit plain format"));
  p->format_ = plain->format;
  // vkCmdClearColorImage needs images with transfer-destination usage, which a surface is not
  // obliged to support; colour attachment is the one usage Vulkan guarantees.
  if ((caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) == 0) {
    return std::unexpected(std::string("the surface's images cannot be cleared by transfer"));
  }
  // A width of UINT32_MAX means the surface has no size of its own and takes that of the
  // swapchain, as on Wayland; only then does `size` count. Otherwise the surface dictates the
  // extent and `size` is ignored.
  const VkExtent2D extent = caps.currentExtent.width != UINT32_MAX ? caps.currentExtent
                                                                    : VkExtent2D{size.width, size.height};
  // Opaque keeps the compositor from blending the window with what lies behind it; inherit is the
  // fallback where opaque is not offered.
  const VkCompositeAlphaFlagBitsKHR alpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0
                                                ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                                                : VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
  // Asks for at least two images within the surface's limits, where a maximum of 0 means no limit.
  // A minimum of 3 with maximum 0 gives 3; a minimum and maximum of 1 give 2 here and then 1.
  std::uint32_t count = std::max(caps.minImageCount, 2u);
  if (caps.maxImageCount != 0) count = std::min(count, caps.maxImageCount);
  // FIFO is the present mode that Vulkan requires each surface to support, so it is not queried
  // first.
  const VkSwapchainCreateInfoKHR swapchain{
      .sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR,
      .surface = surface.handle(),
      .minImageCount = count,
      .imageFormat = plain->format,
      .imageColorSpace = plain->colorSpace,
      .imageExtent = extent,
      .imageArrayLayers = 1,
      .imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
      .imageSharingMode = VK_SHARING_MODE_EXCLUSIVE,
      .preTransform = caps.currentTransform,
      .compositeAlpha = alpha,
      .presentMode = VK_PRESENT_MODE_FIFO_KHR,
      .clipped = VK_TRUE,
  };
  if (const VkResult r = vkCreateSwapchainKHR(p->device_, &swapchain, nullptr, &p->swapchain_); r != VK_SUCCESS) {
    return std::unexpected(failed("vkCreateSwapchainKHR", r));
  }
  // The driver may create more images than the minimum asked for, so `count` is overwritten with
  // the real number before the vector is sized. Acquired indices refer to this array.
  vkGetSwapchainImagesKHR(p->device_, p->swapchain_, &count, nullptr);
  p->images_.resize(count);
  vkGetSwapchainImagesKHR(p->device_, p->swapchain_, &count, p->images_.data());

  const VkCommandPoolCreateInfo pool{.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO,
                                     .flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT,
                                     .queueFamilyIndex = p->family_};
  vkCreateCommandPool(p->device_, &pool, nullptr, &p->pool_);
  const VkSemaphoreCreateInfo semaphore{.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
  vkCreateSemaphore(p->device_, &semaphore, nullptr, &p->acquired_);
  vkCreateSemaphore(p->device_, &semaphore, nullptr, &p->drawn_);
  // Created unsignalled, because vkQueueSubmit requires that of the fence it is given.
  const VkFenceCreateInfo fence{.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  vkCreateFence(p->device_, &fence, nullptr, &p->fence_);
  return p;
}

// Also runs on a partly built object: with no device there is nothing to release, and Vulkan
// ignores null handles in the destroy calls. The swapchain goes while its surface still exists, so
// the caller must keep the VulkanSurface alive longer than this object.
ClearPresenter::~ClearPresenter() {
  if (device_ == VK_NULL_HANDLE) return;
  // Objects still in use by the GPU must not be destroyed, and the device must go after everything
  // created from it.
  vkDeviceWaitIdle(device_);
  vkDestroyFence(device_, fence_, nullptr);
  vkDestroySemaphore(device_, drawn_, nullptr);
  vkDestroySemaphore(device_, acquired_, nullptr);
  vkDestroyCommandPool(device_, pool_, nullptr);
  vkDestroySwapchainKHR(device_, swapchain_, nullptr);
  vkDestroyDevice(device_, nullptr);
}

// Blocks without a time limit, both for a free image and for the GPU. An error is returned as text
// naming the failed call.
std::expected<void, std::string> ClearPresenter::present(Rgb colour, PlatformWindow& window) {
  std::uint32_t index = 0;
  // The index can arrive before the image is ready for writing; `acquired_` signals that moment. A
  // suboptimal result still delivers a usable image, so it is not treated as a failure.
  if (const VkResult r = vkAcquireNextImageKHR(device_, swapchain_, UINT64_MAX, acquired_, VK_NULL_HANDLE, &index);
      r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    return std::unexpected(failed("vkAcquireNextImageKHR", r));
  }
  VkCommandBuffer commands = VK_NULL_HANDLE;
  const VkCommandBufferAllocateInfo allocate{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
                                             .commandPool = pool_,
                                             .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
                                             .commandBufferCount = 1};
  vkAllocateCommandBuffers(device_, &allocate, &commands);
  const VkCommandBufferBeginInfo begin{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
                                       .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT};
  vkBeginCommandBuffer(commands, &begin);
  const VkImage image = images_[index];
  // UNDEFINED as the old layout discards the previous contents, which is fine because the whole
  // image is overwritten. It also makes first use and reuse of an image the same case, so no
  // layout has to be remembered.
  const VkImageMemoryBarrier to_clear =
      barrier(image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 0, VK_ACCESS_TRANSFER_WRITE_BIT);
  // The source stage equals the stage at which the submission waits for `acquired_`. This chains
  // the layout change behind the semaphore; with an earlier source stage it could happen before
  // the image was released to us.
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                       nullptr, 1, &to_clear);
  // Maps 0..255 to 0..1, so 204 becomes 0.8; alpha is fixed at fully opaque.
  const VkClearColorValue value{.float32 = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f}};
  const VkImageSubresourceRange range{.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT, .levelCount = 1, .layerCount = 1};
  vkCmdClearColorImage(commands, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &value, 1, &range);
  // An image must be in the PRESENT_SRC layout when it is presented. No destination access is
  // named, since the `drawn_` semaphore makes the write visible to presentation.
  const VkImageMemoryBarrier to_present = barrier(image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                                  VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_ACCESS_TRANSFER_WRITE_BIT, 0);
  vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                       0, nullptr, 1, &to_present);
  vkEndCommandBuffer(commands);
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_TRANSFER_BIT;
  const VkSubmitInfo submit{.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO,
                            .waitSemaphoreCount = 1,
                            .pWaitSemaphores = &acquired_,
                            .pWaitDstStageMask = &wait_stage,
                            .commandBufferCount = 1,
                            .pCommandBuffers = &commands,
                            .signalSemaphoreCount = 1,
                            .pSignalSemaphores = &drawn_};
  if (const VkResult r = vkQueueSubmit(queue_, 1, &submit, fence_); r != VK_SUCCESS) {
    return std::unexpected(failed("vkQueueSubmit", r));
  }
  // Has to precede vkQueuePresentKHR: on Wayland the present call commits the surface, and what
  // the window wants tied to this frame must be requested before that commit.
  window.pre_present_notify();
  const VkPresentInfoKHR present{.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                                 .waitSemaphoreCount = 1,
                                 .pWaitSemaphores = &drawn_,
                                 .swapchainCount = 1,
                                 .pSwapchains = &swapchain_,
                                 .pImageIndices = &index};
  // The result is only kept here and judged at the end, so that a failed present still goes
  // through the waiting, resetting and freeing below.
  const VkResult presented = vkQueuePresentKHR(queue_, &present);
  // The fence must be signalled before it is reset, and reset before the next submission can use
  // it.
  vkWaitForFences(device_, 1, &fence_, VK_TRUE, UINT64_MAX);
  vkResetFences(device_, 1, &fence_);
  // The command buffer may be freed only once it has finished executing.
  vkQueueWaitIdle(queue_);
  vkFreeCommandBuffers(device_, pool_, 1, &commands);
  if (presented != VK_SUCCESS && presented != VK_SUBOPTIMAL_KHR) {
    return std::unexpected(failed("vkQueuePresentKHR", presented));
  }
  return {};
}

}  // namespace kelp::platform::wayland::testing
