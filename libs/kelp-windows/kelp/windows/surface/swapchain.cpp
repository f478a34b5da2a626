#include "kelp/windows/surface/swapchain.h"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "kelp/gpu/offscreen.h"
#include "kelp/platform/display_gone.h"

namespace kelp::windows::surface {

namespace vk = gpu::vk;

namespace {

// How long an acquisition may wait for an image before it counts as a timeout.
constexpr std::uint64_t kAcquireTimeoutNs = 1'000'000'000;

std::optional<vk::TextureFormat> texture_format(VkFormat format) {
  switch (format) {
    case VK_FORMAT_B8G8R8A8_SRGB: return vk::TextureFormat::Bgra8UnormSrgb;
    case VK_FORMAT_B8G8R8A8_UNORM: return vk::TextureFormat::Bgra8Unorm;
    case VK_FORMAT_R8G8B8A8_SRGB: return vk::TextureFormat::Rgba8UnormSrgb;
    case VK_FORMAT_R8G8B8A8_UNORM: return vk::TextureFormat::Rgba8Unorm;
    case VK_FORMAT_A2B10G10R10_UNORM_PACK32: return vk::TextureFormat::Rgb10a2Unorm;
    case VK_FORMAT_R16G16B16A16_SFLOAT: return vk::TextureFormat::Rgba16Float;
    default: return std::nullopt;
  }
}

// The plain twin of an sRGB format; none for a format without one.
std::optional<VkFormat> linear_counterpart(VkFormat format) {
  switch (format) {
    case VK_FORMAT_B8G8R8A8_SRGB: return VK_FORMAT_B8G8R8A8_UNORM;
    case VK_FORMAT_R8G8B8A8_SRGB: return VK_FORMAT_R8G8B8A8_UNORM;
    case VK_FORMAT_A8B8G8R8_SRGB_PACK32: return VK_FORMAT_A8B8G8R8_UNORM_PACK32;
    default: return std::nullopt;
  }
}

std::string result_text(VkResult r) {
  switch (r) {
    case VK_ERROR_OUT_OF_HOST_MEMORY:
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "Out of Memory";
    case VK_ERROR_SURFACE_LOST_KHR: return "surface lost";
    case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR: return "the window is in use by another swapchain";
    case VK_ERROR_DEVICE_LOST: return "device lost";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialisation failed";
    default: return "Vulkan error " + std::to_string(static_cast<int>(r));
  }
}

std::string format_name(VkFormat f) {
  switch (f) {
    case VK_FORMAT_B8G8R8A8_SRGB: return "Bgra8UnormSrgb";
    case VK_FORMAT_B8G8R8A8_UNORM: return "Bgra8Unorm";
    case VK_FORMAT_R8G8B8A8_SRGB: return "Rgba8UnormSrgb";
    case VK_FORMAT_R8G8B8A8_UNORM: return "Rgba8Unorm";
    default: return "format " + std::to_string(static_cast<int>(f));
  }
}

std::string alpha_name(VkCompositeAlphaFlagBitsKHR a) {
  switch (a) {
    case VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR: return "Opaque";
    case VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR: return "PreMultiplied";
    case VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR: return "PostMultiplied";
    default: return "Inherit";
  }
}

// The depth of an X11 window with an alpha channel, whose pixels are the
// frame's own four bytes. A software GPU's presentation writes every window
// 24 bits deep, which the server refuses for such a window.
constexpr std::uint8_t kAlphaDepth = 32;

// How a software GPU's frames can be put into its X11 window; none for another
// GPU or window system.
std::optional<platform::x11::FramePut> software_put(const gpu::GpuContext& context, const platform::VulkanSurface& surface) {
  if (context.adapter->info.device_type != vk::DeviceType::Cpu || !surface.window()) return std::nullopt;
  const platform::NativeWindowHandle native = surface.window()->native_handle();
  const auto* x11 = std::get_if<platform::XcbWindowHandle>(&native);
  if (x11 == nullptr || x11->connection == nullptr) return std::nullopt;
  return platform::x11::FramePut::for_window(static_cast<xcb_connection_t*>(x11->connection), x11->window);
}

// How frames reach a window with an alpha channel that a software GPU draws;
// none when the GPU's presentation shows them.
std::optional<platform::x11::FramePut> frame_put(const gpu::GpuContext& context, const platform::VulkanSurface& surface) {
  std::optional<platform::x11::FramePut> put = software_put(context, surface);
  if (!put || put->depth() != kAlphaDepth) return std::nullopt;
  return put;
}

// How the changed rectangles of a frame reach a software GPU's window that the
// GPU's presentation shows; none for a window whose frames are all put.
std::optional<platform::x11::FramePut> rectangle_put(const gpu::GpuContext& context, const platform::VulkanSurface& surface) {
  std::optional<platform::x11::FramePut> put = software_put(context, surface);
  if (!put || put->depth() == kAlphaDepth) return std::nullopt;
  return put;
}

// The put pixels are blue, green, red and alpha bytes.
bool puts_in_order(VkFormat format) { return format == VK_FORMAT_B8G8R8A8_SRGB || format == VK_FORMAT_B8G8R8A8_UNORM; }

}  // namespace

std::optional<vk::TextureFormat> render_format(const Configuration& config) {
  const VkFormat format = config.linear ? linear_counterpart(config.format.format).value_or(config.format.format)
                                        : config.format.format;
  return texture_format(format);
}

VkCompositeAlphaFlagBitsKHR composite_alpha(gpu::AlphaMode mode) {
  switch (mode) {
    case gpu::AlphaMode::PreMultiplied: return VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR;
    case gpu::AlphaMode::PostMultiplied: return VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR;
    case gpu::AlphaMode::Inherit: return VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    case gpu::AlphaMode::Opaque: break;
  }
  return VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
}

gpu::AlphaMode alpha_mode_of(VkCompositeAlphaFlagBitsKHR bit) {
  switch (bit) {
    case VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR: return gpu::AlphaMode::PreMultiplied;
    case VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR: return gpu::AlphaMode::PostMultiplied;
    case VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR: return gpu::AlphaMode::Inherit;
    default: return gpu::AlphaMode::Opaque;
  }
}

std::optional<gpu::AlphaMode> preferred_alpha(VkCompositeAlphaFlagsKHR offered) {
  if ((offered & VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR) != 0) return gpu::AlphaMode::PreMultiplied;
  if ((offered & VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR) != 0) return gpu::AlphaMode::PostMultiplied;
  if ((offered & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) != 0) return gpu::AlphaMode::Inherit;
  return std::nullopt;
}

std::optional<Configuration> configuration_for(const Offer& offer, std::uint32_t width, std::uint32_t height,
                                               bool linear) {
  const VkSurfaceCapabilitiesKHR& caps = offer.capabilities;
  // Frames arrive by copy, so the images must take a transfer.
  if (offer.formats.empty() || (caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT) == 0) return std::nullopt;
  Configuration config;
  config.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if ((caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0) config.usage |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  const auto srgb = std::ranges::find_if(offer.formats, [](const VkSurfaceFormatKHR& f) {
    return linear_counterpart(f.format).has_value();
  });
  config.format = srgb != offer.formats.end() ? *srgb : offer.formats.front();
  if (linear) {
    const std::optional<VkFormat> plain = linear_counterpart(config.format.format);
    const auto offered = std::ranges::find_if(offer.formats, [&](const VkSurfaceFormatKHR& f) {
      return plain && f.format == *plain;
    });
    // Without the plain format offered, frames still render plain and are
    // copied into the sRGB image bit for bit.
    if (offered != offer.formats.end()) config.format = *offered;
    config.linear = plain.has_value();
  }
  config.width = std::max(width, 1u);
  config.height = std::max(height, 1u);
  config.alpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) != 0
                     ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                     : static_cast<VkCompositeAlphaFlagBitsKHR>(caps.supportedCompositeAlpha &
                                                                 (~caps.supportedCompositeAlpha + 1));
  return config;
}

Swapchain::Swapchain(gpu::GpuContext context, std::unique_ptr<platform::VulkanSurface> surface)
    : context_(std::move(context)),
      surface_(std::move(surface)),
      put_(frame_put(context_, *surface_)),
      rectangle_put_(rectangle_put(context_, *surface_)) {
  const VkFenceCreateInfo fence{.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  vkCreateFence(context_.device->handle(), &fence, nullptr, &acquired_);
  vkGetDeviceQueue(context_.device->handle(), context_.device->adapter().queue_family, 0, &queue_);
}

Swapchain::~Swapchain() {
  release_swapchain();
  if (acquired_ != VK_NULL_HANDLE) vkDestroyFence(context_.device->handle(), acquired_, nullptr);
}

void Swapchain::release_swapchain() {
  if (swapchain_ == VK_NULL_HANDLE) return;
  context_.device->poll(true);
  views_.clear();
  vkDestroySwapchainKHR(context_.device->handle(), swapchain_, nullptr);
  swapchain_ = VK_NULL_HANDLE;
  images_.clear();
  ages_.reset(0);
  layouts_.clear();
  held_.reset();
  screen_known_ = false;
}

std::optional<Offer> Swapchain::offer() const {
  Offer offer{.capabilities = surface_->capabilities(*context_.adapter), .formats = surface_->formats(*context_.adapter)};
  if (offer.formats.empty()) return {};
  return offer;
}

bool Swapchain::can_present(const vk::Adapter& adapter) const { return surface_->can_present(adapter); }

std::vector<gpu::AlphaMode> Swapchain::alpha_modes(const vk::Adapter& adapter) const {
  return surface_->alpha_modes(adapter);
}

std::expected<void, base::Error> Swapchain::configure() {
  VkSurfaceCapabilitiesKHR caps{};
  const VkResult got = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(context_.adapter->physical, surface_->handle(), &caps);
  if (got != VK_SUCCESS) return std::unexpected(base::Error(result_text(got)));
  // The extent must lie within what the surface allows at this moment.
  config_.width = std::clamp(config_.width, std::max(caps.minImageExtent.width, 1u), caps.maxImageExtent.width);
  config_.height = std::clamp(config_.height, std::max(caps.minImageExtent.height, 1u), caps.maxImageExtent.height);
  if (put_ && puts_in_order(config_.format.format)) {
    // Frames are read back into a buffer of the window's size and put by the X server.
    readback_ = std::make_shared<vk::Buffer>(
        context_.device, vk::BufferDesc{.label = "frame put",
                                        .size = std::uint64_t{gpu::padded_bytes_per_row(config_.width)} * config_.height,
                                        .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST,
                                        .mapped_at_creation = false});
    return {};
  }
  readback_.reset();
  std::uint32_t images = std::max(caps.minImageCount, config_.frame_latency + 1);
  if (caps.maxImageCount != 0) images = std::min(images, caps.maxImageCount);
  const VkSwapchainKHR old = swapchain_;
  if (old != VK_NULL_HANDLE) context_.device->poll(true);
  // A driver asked for a swapchain on a dead connection may crash in its own
  // failure path; the queries above talked to the display, which may have gone
  // meanwhile.
  if (surface_->window() && platform::display_gone(surface_->window()->native_handle())) {
    return std::unexpected(base::Error("the display went away"));
  }
  // Nothing in flight uses the old images now; their views go with them.
  views_.clear();
  const VkSwapchainCreateInfoKHR info{
      .sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR,
      .surface = surface_->handle(),
      .minImageCount = images,
      .imageFormat = config_.format.format,
      .imageColorSpace = config_.format.colorSpace,
      .imageExtent = {config_.width, config_.height},
      .imageArrayLayers = 1,
      .imageUsage = config_.usage,
      .imageSharingMode = VK_SHARING_MODE_EXCLUSIVE,
      .preTransform = caps.currentTransform,
      .compositeAlpha = config_.alpha,
      .presentMode = config_.present_mode,
      .clipped = VK_TRUE,
      .oldSwapchain = old,
  };
  VkSwapchainKHR created = VK_NULL_HANDLE;
  const VkResult r = vkCreateSwapchainKHR(context_.device->handle(), &info, nullptr, &created);
  if (old != VK_NULL_HANDLE) vkDestroySwapchainKHR(context_.device->handle(), old, nullptr);
  swapchain_ = VK_NULL_HANDLE;
  images_.clear();
  if (r != VK_SUCCESS) return std::unexpected(base::Error(result_text(r)));
  swapchain_ = created;
  std::uint32_t count = 0;
  vkGetSwapchainImagesKHR(context_.device->handle(), swapchain_, &count, nullptr);
  images_.resize(count);
  vkGetSwapchainImagesKHR(context_.device->handle(), swapchain_, &count, images_.data());
  make_views();
  // New images hold nothing, and the window shows none of them yet.
  ages_.reset(count);
  layouts_.assign(count, VK_IMAGE_LAYOUT_UNDEFINED);
  held_.reset();
  rectangles_.reset();
  screen_known_ = false;
  return {};
}

// The images become render targets only when the renderer draws in their
// own format: a plain frame for an sRGB image must be copied bit for bit.
void Swapchain::make_views() {
  const std::optional<vk::TextureFormat> drawn = render_format(config_);
  if (!drawn || drawn != texture_format(config_.format.format)) return;
  if ((config_.usage & VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) == 0) return;
  views_.reserve(images_.size());
  for (const VkImage image : images_) {
    auto texture = std::make_shared<vk::Texture>(context_.device, image,
                                                 vk::TextureDesc{.label = "swapchain image",
                                                                 .width = config_.width,
                                                                 .height = config_.height,
                                                                 .format = *drawn,
                                                                 .usage = vk::texture_usage::RENDER_ATTACHMENT});
    views_.push_back(std::make_shared<vk::TextureView>(std::move(texture)));
  }
}

ConfigDescription Swapchain::configuration() const {
  return ConfigDescription{.width = config_.width,
                           .height = config_.height,
                           .format = format_name(config_.format.format),
                           .present_mode = config_.present_mode == VK_PRESENT_MODE_FIFO_KHR ? "AutoVsync" : "Other",
                           .alpha_mode = alpha_name(config_.alpha)};
}

bool Swapchain::resize(std::uint32_t width, std::uint32_t height) {
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  const bool configured = swapchain_ != VK_NULL_HANDLE || readback_ != nullptr;
  if (width == config_.width && height == config_.height && configured) return false;
  config_.width = width;
  config_.height = height;
  static_cast<void>(configure());
  return true;
}

std::variant<std::unique_ptr<FrameTexture>, TextureStatus> Swapchain::current_texture() {
  // A put frame needs no image of the GPU's: the frame's own target is read back.
  if (readback_) return std::make_unique<SwapchainTexture>(0, false);
  if (swapchain_ == VK_NULL_HANDLE) return TextureStatus::outdated;
  // The image whose rectangles were put last is still acquired and holds that frame.
  if (held_) return std::make_unique<SwapchainTexture>(*held_, false);
  const VkDevice device = context_.device->handle();
  std::uint32_t index = 0;
  const VkResult r = vkAcquireNextImageKHR(device, swapchain_, kAcquireTimeoutNs, VK_NULL_HANDLE, acquired_, &index);
  switch (r) {
    case VK_SUCCESS:
    case VK_SUBOPTIMAL_KHR: {
      // The image may still be read by the presentation engine until the fence signals.
      const VkResult waited = vkWaitForFences(device, 1, &acquired_, VK_TRUE, kAcquireTimeoutNs);
      vkResetFences(device, 1, &acquired_);
      if (waited != VK_SUCCESS) return TextureStatus::timeout;
      return std::make_unique<SwapchainTexture>(index, r == VK_SUBOPTIMAL_KHR);
    }
    case VK_TIMEOUT:
    case VK_NOT_READY: return TextureStatus::timeout;
    case VK_ERROR_OUT_OF_DATE_KHR: return TextureStatus::outdated;
    case VK_ERROR_SURFACE_LOST_KHR:
    case VK_ERROR_DEVICE_LOST: return TextureStatus::lost;
    default: return TextureStatus::validation;
  }
}

bool Swapchain::present(const SwapchainTexture& image, const std::shared_ptr<vk::Texture>& source,
                        const render::Damage& damage) {
  if (readback_) return put_frame(source);
  vk::Device& device = *context_.device;
  if (image.index >= images_.size() || source->handle() == VK_NULL_HANDLE) return false;
  const VkImage target = images_[image.index];
  vk::Device::Work work{.pool = device.create_command_pool()};
  const VkCommandBufferAllocateInfo alloc{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
                                          .commandPool = work.pool,
                                          .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
                                          .commandBufferCount = 1};
  if (work.pool == VK_NULL_HANDLE || vkAllocateCommandBuffers(device.handle(), &alloc, &work.commands) != VK_SUCCESS) {
    device.discard(std::move(work));
    return false;
  }
  const VkCommandBufferBeginInfo begin{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
                                       .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT};
  vkBeginCommandBuffer(work.commands, &begin);
  const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  // Every earlier write of the frame is done before the copy reads it.
  const VkMemoryBarrier written{.sType = VK_STRUCTURE_TYPE_MEMORY_BARRIER,
                                .srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT,
                                .dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT};
  const VkImageMemoryBarrier to_copy{.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
                                     .srcAccessMask = 0,
                                     .dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT,
                                     .oldLayout = VK_IMAGE_LAYOUT_UNDEFINED,
                                     .newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                     .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                     .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                     .image = target,
                                     .subresourceRange = range};
  vkCmdPipelineBarrier(work.commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 1,
                       &written, 0, nullptr, 1, &to_copy);
  const VkImageCopy region{.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
                           .dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1},
                           .extent = {std::min(config_.width, source->width()),
                                      std::min(config_.height, source->height()), 1}};
  vkCmdCopyImage(work.commands, source->handle(), VK_IMAGE_LAYOUT_GENERAL, target,
                 VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
  const VkImageMemoryBarrier to_present{.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
                                        .srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT,
                                        .dstAccessMask = 0,
                                        .oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                        .newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                                        .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                        .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
                                        .image = target,
                                        .subresourceRange = range};
  vkCmdPipelineBarrier(work.commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                       nullptr, 0, nullptr, 1, &to_present);
  vkEndCommandBuffer(work.commands);
  work.keep.push_back(source);
  if (!device.submit(std::move(work))) {
    screen_known_ = false;
    return false;
  }
  // The present carries no semaphore, so the copy has finished before it is queued.
  device.poll(true);
  if (!queue_present(image.index, damage)) return false;
  ++copies_;
  return true;
}

bool Swapchain::queue_present(std::uint32_t index, const render::Damage& damage) {
  // The rectangles that changed since the frame the window shows; one pixel when
  // nothing did, since no rectangles would mean the whole image.
  std::vector<VkRectLayerKHR> rects;
  if (screen_known_ && !damage.whole() && context_.device->incremental_present()) {
    for (const render::PixelRect& r : damage.rects()) {
      rects.push_back({.offset = {static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y)},
                       .extent = {r.width, r.height},
                       .layer = 0});
    }
    if (rects.empty()) rects.push_back({.offset = {0, 0}, .extent = {1, 1}, .layer = 0});
  }
  const VkPresentRegionKHR region{.rectangleCount = static_cast<std::uint32_t>(rects.size()), .pRectangles = rects.data()};
  const VkPresentRegionsKHR regions{.sType = VK_STRUCTURE_TYPE_PRESENT_REGIONS_KHR, .swapchainCount = 1, .pRegions = &region};
  const VkPresentInfoKHR present{.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR,
                                 .pNext = rects.empty() ? nullptr : &regions,
                                 .swapchainCount = 1,
                                 .pSwapchains = &swapchain_,
                                 .pImageIndices = &index};
  const VkResult r = vkQueuePresentKHR(queue_, &present);
  if (r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) {
    // Nothing is known of what the window or the images show now.
    ages_.forget();
    screen_known_ = false;
    return false;
  }
  ages_.presented(index, damage);
  if (index < layouts_.size()) layouts_[index] = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  screen_known_ = true;
  ++presents_;
  return true;
}

bool Swapchain::put_frame(const std::shared_ptr<vk::Texture>& source) {
  if (source->handle() == VK_NULL_HANDLE) return false;
  const std::uint32_t width = std::min(config_.width, source->width());
  const std::uint32_t height = std::min(config_.height, source->height());
  const std::uint32_t pitch = gpu::padded_bytes_per_row(config_.width);
  vk::CommandEncoder encoder(context_.device, "frame put");
  encoder.copy_texture_to_buffer(source, 0, 0, {width, height}, readback_, 0, pitch);
  if (!context_.queue->submit(encoder.finish())) return false;
  const std::vector<std::uint8_t> pixels = gpu::read_rows(context_, readback_, pitch, width, height);
  if (pixels.empty() || !put_->put(width, height, pixels)) return false;
  ++presents_;
  ++copies_;
  return true;
}

bool Swapchain::move_layout(std::uint32_t index, VkImageLayout from, VkImageLayout to) {
  vk::Device& device = *context_.device;
  vk::Device::Work work{.pool = device.create_command_pool()};
  const VkCommandBufferAllocateInfo alloc{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
                                          .commandPool = work.pool,
                                          .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
                                          .commandBufferCount = 1};
  if (work.pool == VK_NULL_HANDLE || vkAllocateCommandBuffers(device.handle(), &alloc, &work.commands) != VK_SUCCESS) {
    device.discard(std::move(work));
    return false;
  }
  const VkCommandBufferBeginInfo begin{.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
                                       .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT};
  vkBeginCommandBuffer(work.commands, &begin);
  // The barrier's first scope holds every command submitted before it: on the
  // way in nothing (the image's old content is dropped), on the way out the
  // frame's writes.
  const bool into_frame = to == VK_IMAGE_LAYOUT_GENERAL;
  const VkImageMemoryBarrier barrier{
      .sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
      .srcAccessMask = into_frame ? VkAccessFlags{0} : VkAccessFlags{VK_ACCESS_MEMORY_WRITE_BIT},
      .dstAccessMask = into_frame ? VkAccessFlags{VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT} : VkAccessFlags{0},
      .oldLayout = from,
      .newLayout = to,
      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .image = images_[index],
      .subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}};
  vkCmdPipelineBarrier(work.commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                       into_frame ? VK_PIPELINE_STAGE_ALL_COMMANDS_BIT : VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0,
                       nullptr, 0, nullptr, 1, &barrier);
  vkEndCommandBuffer(work.commands);
  return device.submit(std::move(work));
}

std::shared_ptr<vk::TextureView> Swapchain::begin_direct(const SwapchainTexture& image) {
  if (image.index >= views_.size()) return nullptr;
  // A presented or held image keeps its frame through the move; a new one has none to keep.
  const VkImageLayout from = image.index < layouts_.size() ? layouts_[image.index] : VK_IMAGE_LAYOUT_UNDEFINED;
  if (!move_layout(image.index, from, VK_IMAGE_LAYOUT_GENERAL)) return nullptr;
  if (image.index < layouts_.size()) layouts_[image.index] = VK_IMAGE_LAYOUT_GENERAL;
  return views_[image.index];
}

render::Damage Swapchain::region_for(const SwapchainTexture& image, const render::Damage& damage) const {
  return ages_.region(image.index, damage, config_.width, config_.height);
}

bool Swapchain::puts_rectangles(const render::Damage& damage) const {
  return rectangle_put_ && screen_known_ && !damage.whole() && puts_in_order(config_.format.format) &&
         (config_.usage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT) != 0;
}

bool Swapchain::put_rectangles(std::uint32_t index, const render::Damage& damage) {
  // Every rectangle is copied out in one submit, each to its own place in one
  // buffer, and read back after one wait.
  std::vector<gpu::RowBlock> blocks;
  blocks.reserve(damage.rects().size());
  std::uint64_t size = 0;
  for (const render::PixelRect& r : damage.rects()) {
    blocks.push_back({.offset = size, .pitch = gpu::padded_bytes_per_row(r.width), .width = r.width, .height = r.height});
    size += std::uint64_t{blocks.back().pitch} * r.height;
  }
  if (!blocks.empty()) {
    if (!rectangles_ || rectangles_->size() < size) {
      // Each rectangle's rows are rounded up on their own: side by side they may
      // need more than the frame's rows.
      const std::uint64_t frame = std::uint64_t{gpu::padded_bytes_per_row(config_.width)} * config_.height;
      rectangles_ = std::make_shared<vk::Buffer>(
          context_.device, vk::BufferDesc{.label = "frame rectangles",
                                          .size = std::max(size, frame),
                                          .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST,
                                          .mapped_at_creation = false});
    }
    vk::CommandEncoder encoder(context_.device, "frame rectangles");
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const render::PixelRect& r = damage.rects()[i];
      encoder.copy_texture_to_buffer(views_[index]->texture(), r.x, r.y, {r.width, r.height}, rectangles_,
                                     blocks[i].offset, blocks[i].pitch);
    }
    if (!context_.queue->submit(encoder.finish())) return false;
    const std::vector<std::vector<std::uint8_t>> pixels = gpu::read_row_blocks(context_, rectangles_, blocks);
    if (pixels.size() != blocks.size()) return false;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const render::PixelRect& r = damage.rects()[i];
      if (!rectangle_put_->put(static_cast<std::int16_t>(r.x), static_cast<std::int16_t>(r.y), r.width, r.height,
                               pixels[i])) {
        return false;
      }
    }
  }
  held_ = index;
  ages_.presented(index, damage);
  ++presents_;
  return true;
}

bool Swapchain::present_direct(const SwapchainTexture& image, const render::Damage& damage) {
  if (image.index >= views_.size()) return false;
  // Pixels the server lost are drawn again only by a whole present.
  if (surface_->window() && surface_->window()->take_exposed()) screen_known_ = false;
  if (puts_rectangles(damage)) {
    if (put_rectangles(image.index, damage)) return true;
    // The image stays held; the next frame draws and presents it whole.
    held_ = image.index;
    ages_.forget();
    screen_known_ = false;
    return false;
  }
  held_.reset();
  if (!move_layout(image.index, VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR)) {
    ages_.forget();
    screen_known_ = false;
    return false;
  }
  // The present carries no semaphore, so the frame has finished before it is queued.
  context_.device->poll(true);
  return queue_present(image.index, damage);
}

}  // namespace kelp::windows::surface
