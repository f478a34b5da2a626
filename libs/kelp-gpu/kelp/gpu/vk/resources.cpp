/*
 * Creates and destroys the Vulkan objects behind buffers, textures, views, samplers and timestamp
 * query sets, giving each buffer and each owned image its own memory allocation. Constructors
 * report failure through the device's report_error instead of throwing, and destructors skip
 * handles that are null. A new owned image is moved to the general layout by a small submission of
 * its own, so later work need not know a starting layout. Views hold their texture and the other
 * objects their device, which keeps the parent alive until the child's handle is destroyed.
 */
#include "kelp/gpu/vk/resources.h"

#include <string>

#include "base/fatal.h"

namespace kelp::gpu::vk {
namespace {

// Mapping has no Vulkan usage bit of its own. A buffer written by the host is there to be copied
// from, so MAP_WRITE adds the transfer source bit, and one read by the host is copied into, so
// MAP_READ adds the destination bit. An empty mask gives 0, which Vulkan does not accept for a
// buffer.
VkBufferUsageFlags vk_buffer_usage(std::uint32_t u) {
  VkBufferUsageFlags f = 0;
  if ((u & (buffer_usage::COPY_SRC | buffer_usage::MAP_WRITE)) != 0) f |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if ((u & (buffer_usage::COPY_DST | buffer_usage::MAP_READ | buffer_usage::QUERY_RESOLVE)) != 0) {
    f |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  }
  if ((u & buffer_usage::INDEX) != 0) f |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if ((u & buffer_usage::VERTEX) != 0) f |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if ((u & buffer_usage::UNIFORM) != 0) f |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if ((u & buffer_usage::STORAGE) != 0) f |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  return f;
}

// The format is needed because Vulkan splits attachment usage in two: RENDER_ATTACHMENT becomes
// the depth-stencil bit for a depth format and the colour bit for the others.
VkImageUsageFlags vk_texture_usage(std::uint32_t u, TextureFormat format) {
  VkImageUsageFlags f = 0;
  if ((u & texture_usage::COPY_SRC) != 0) f |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if ((u & texture_usage::COPY_DST) != 0) f |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if ((u & texture_usage::TEXTURE_BINDING) != 0) f |= VK_IMAGE_USAGE_SAMPLED_BIT;
  if ((u & texture_usage::STORAGE_BINDING) != 0) f |= VK_IMAGE_USAGE_STORAGE_BIT;
  if ((u & texture_usage::RENDER_ATTACHMENT) != 0) {
    f |= is_depth(format) ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  }
  return f;
}

// Used for both the layout barrier and the views, so the two cover the same aspect. Stencil is not
// included.
VkImageAspectFlags aspect_of(TextureFormat format) {
  return is_depth(format) ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// Records one command buffer that moves a new image to the general layout and
// submits it, so that every later submission sees it there.
void enter_general_layout(Device& device, const std::shared_ptr<const void>& keep, VkImage image,
                          TextureFormat format) {
  // The pool serves this one command buffer and travels with it inside the work handed to submit.
  Device::Work work{.pool = device.create_command_pool()};
  if (work.pool == VK_NULL_HANDLE) {
    device.report_error("no command pool");
    return;
  }
  const VkCommandBufferAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO,
      .commandPool = work.pool,
      .level = VK_COMMAND_BUFFER_LEVEL_PRIMARY,
      .commandBufferCount = 1,
  };
  vkAllocateCommandBuffers(device.handle(), &alloc, &work.commands);
  const VkCommandBufferBeginInfo begin{
      .sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO,
      .flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT,
  };
  vkBeginCommandBuffer(work.commands, &begin);
  // An old layout of UNDEFINED lets the driver discard the contents, which is fine only because
  // the image is new. The source access mask is 0 since nothing has been written yet.
  const VkImageMemoryBarrier barrier{
      .sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER,
      .srcAccessMask = 0,
      .dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT,
      .oldLayout = VK_IMAGE_LAYOUT_UNDEFINED,
      .newLayout = VK_IMAGE_LAYOUT_GENERAL,
      .srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED,
      .image = image,
      .subresourceRange = {aspect_of(format), 0, 1, 0, 1},
  };
  // Top of pipe as source waits for nothing earlier; all commands as destination makes whatever
  // follows wait for the transition.
  vkCmdPipelineBarrier(work.commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                       nullptr, 0, nullptr, 1, &barrier);
  vkEndCommandBuffer(work.commands);
  // The command buffer holds only the raw image handle. Without this reference a texture dropped
  // right after its creation could destroy the image while the transition is still pending.
  work.keep.push_back(keep);
  device.submit(std::move(work));
}

}  // namespace

Buffer::Buffer(std::shared_ptr<Device> device, const BufferDesc& desc)
    : device_(std::move(device)), size_(desc.size), usage_(desc.usage), label_(desc.label) {
  // Vulkan forbids a buffer of size 0, so at least 4 bytes are asked for. size_ keeps the
  // requested number.
  const VkBufferCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO,
      .size = std::max<std::uint64_t>(desc.size, 4),
      .usage = vk_buffer_usage(desc.usage),
      .sharingMode = VK_SHARING_MODE_EXCLUSIVE,
  };
  if (const VkResult r = vkCreateBuffer(device_->handle(), &info, nullptr, &buffer_); r != VK_SUCCESS) {
    buffer_ = VK_NULL_HANDLE;
    device_->report_error("buffer \"" + label_ + "\" of " + std::to_string(size_) + " bytes not created");
    return;
  }
  VkMemoryRequirements req{};
  vkGetBufferMemoryRequirements(device_->handle(), buffer_, &req);
  // Host memory is chosen at creation, since a buffer's memory cannot be changed afterwards. A
  // buffer that is only filled at creation needs it as much as one with a MAP usage.
  const bool host = desc.mapped_at_creation || (desc.usage & (buffer_usage::MAP_READ | buffer_usage::MAP_WRITE)) != 0;
  // Coherent memory makes explicit flush and invalidate calls unnecessary. Other buffers state no
  // requirement.
  VkMemoryPropertyFlags need = host ? VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT : 0;
  // The driver may need more than the buffer's size, so the allocation follows its reported
  // requirement, and the memory type must be one allowed by memoryTypeBits.
  const VkMemoryAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO,
      .allocationSize = req.size,
      .memoryTypeIndex = device_->memory_type(req.memoryTypeBits, need),
  };
  if (vkAllocateMemory(device_->handle(), &alloc, nullptr, &memory_) != VK_SUCCESS) {
    memory_ = VK_NULL_HANDLE;
    device_->report_error("no memory for buffer \"" + label_ + "\" of " + std::to_string(size_) + " bytes");
    return;
  }
  vkBindBufferMemory(device_->handle(), buffer_, memory_, 0);
  // Mapped once and left mapped for the buffer's whole life. From here on host_ says whether an
  // address exists and mapped_ whether the caller may use it.
  if (host) {
    void* p = nullptr;
    vkMapMemory(device_->handle(), memory_, 0, VK_WHOLE_SIZE, 0, &p);
    host_ = static_cast<std::byte*>(p);
  }
  mapped_ = desc.mapped_at_creation;
  device_->name(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<std::uint64_t>(buffer_), label_);
}

Buffer::~Buffer() {
  if (buffer_ != VK_NULL_HANDLE) vkDestroyBuffer(device_->handle(), buffer_, nullptr);
  // Freeing the memory also ends the host mapping, so no unmap call is needed.
  if (memory_ != VK_NULL_HANDLE) vkFreeMemory(device_->handle(), memory_, nullptr);
}

// Empty unless the buffer is mapped at the moment. The length is the requested size, not the
// allocated one: a buffer asked for with 0 bytes has 4 in Vulkan but gives an empty span.
std::span<std::byte> Buffer::mapped_range() const {
  if (!mapped_ || host_ == nullptr) return {};
  return {host_, static_cast<std::size_t>(size_)};
}

void Buffer::map_async(const std::shared_ptr<Buffer>& buffer, MapMode, WorkCallback callback) {
  // Access is withdrawn at once, so mapped_range returns an empty span until the work submitted so
  // far has finished.
  buffer->mapped_ = false;
  buffer->device_->after_submitted_work(
      [buffer, callback = std::move(callback)](WorkResult result) mutable {
        // Set before the callback runs, so that the callback can already call mapped_range.
        if (result == WorkResult::Done && buffer->host_ != nullptr) buffer->mapped_ = true;
        // Finished work on a buffer without a host address is turned into Failed; other results
        // pass through unchanged.
        callback(buffer->host_ == nullptr && result == WorkResult::Done ? WorkResult::Failed : result);
      });
}

Texture::Texture(std::shared_ptr<Device> device, const TextureDesc& desc)
    : device_(std::move(device)),
      width_(desc.width),
      height_(desc.height),
      format_(desc.format),
      usage_(desc.usage),
      label_(desc.label) {
  // A single mip level, layer and sample. The views and the layout barrier name the same
  // one-level, one-layer range and would have to change with it.
  const VkImageCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO,
      .imageType = VK_IMAGE_TYPE_2D,
      .format = to_vk(desc.format),
      .extent = {desc.width, desc.height, 1},
      .mipLevels = 1,
      .arrayLayers = 1,
      .samples = VK_SAMPLE_COUNT_1_BIT,
      .tiling = VK_IMAGE_TILING_OPTIMAL,
      .usage = vk_texture_usage(desc.usage, desc.format),
      .sharingMode = VK_SHARING_MODE_EXCLUSIVE,
      .initialLayout = VK_IMAGE_LAYOUT_UNDEFINED,
  };
  // Made before the first early return, so a texture that fails still has an Image, with a null
  // handle for views to test.
  image_ = std::make_shared<Image>(Image{.device = device_});
  const std::uint32_t limit = device_->adapter().info.limits.max_texture_dimension_2d;
  // Checked here because Vulkan treats a zero or oversized extent as invalid use and need not
  // return an error for it. With a limit of 8192, a width of 8192 passes and 8193 is reported.
  if (desc.width == 0 || desc.height == 0 || desc.width > limit || desc.height > limit) {
    device_->report_error("texture \"" + label_ + "\" of " + std::to_string(desc.width) + " x " +
                          std::to_string(desc.height) + " is outside the device's limits");
    return;
  }
  if (vkCreateImage(device_->handle(), &info, nullptr, &image_->image) != VK_SUCCESS) {
    image_->image = VK_NULL_HANDLE;
    device_->report_error("texture \"" + label_ + "\" not created");
    return;
  }
  VkMemoryRequirements req{};
  vkGetImageMemoryRequirements(device_->handle(), image_->image, &req);
  const VkMemoryAllocateInfo alloc{
      .sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO,
      .allocationSize = req.size,
      .memoryTypeIndex = device_->memory_type(req.memoryTypeBits, 0),
  };
  if (vkAllocateMemory(device_->handle(), &alloc, nullptr, &image_->memory) != VK_SUCCESS) {
    image_->memory = VK_NULL_HANDLE;
    device_->report_error("no memory for texture \"" + label_ + "\"");
    // An image without memory cannot be used, so it is destroyed at once and its handle cleared. A
    // later TextureView then makes nothing, and the destructor does not destroy the image twice.
    vkDestroyImage(device_->handle(), image_->image, nullptr);
    image_->image = VK_NULL_HANDLE;
    return;
  }
  // Memory must be bound before any command uses the image, so this comes ahead of the layout
  // transition.
  vkBindImageMemory(device_->handle(), image_->image, image_->memory, 0);
  device_->name(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(image_->image), label_);
  // Passes the shared Image and not the Texture, so the texture itself can go away while the work
  // is running.
  enter_general_layout(*device_, image_, image_->image, format_);
}

// Wraps an image that belongs to someone else: no memory, no size check and no layout transition,
// and `owned` false keeps the destructor off it. The initialiser of image_ reads device_, so
// device_ has to be declared first in the class.
Texture::Texture(std::shared_ptr<Device> device, VkImage borrowed, const TextureDesc& desc)
    : device_(std::move(device)),
      image_(std::make_shared<Image>(Image{.device = device_, .image = borrowed, .owned = false})),
      width_(desc.width),
      height_(desc.height),
      format_(desc.format),
      usage_(desc.usage),
      label_(desc.label) {
  device_->name(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<std::uint64_t>(borrowed), label_);
}

// Drops only this object's share. The Vulkan image goes when the last holder of image_ does, which
// may be submitted work.
Texture::~Texture() = default;

// Frees image and memory together once nobody shares them. Either may be null after a failed
// creation.
Texture::Image::~Image() {
  if (!owned) return;
  if (image != VK_NULL_HANDLE) vkDestroyImage(device->handle(), image, nullptr);
  if (memory != VK_NULL_HANDLE) vkFreeMemory(device->handle(), memory, nullptr);
}

TextureView::TextureView(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {
  // The texture's constructor has already reported its failure, so the view stays null without a
  // second message.
  if (texture_->handle() == VK_NULL_HANDLE) return;
  const VkImageViewCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO,
      .image = texture_->handle(),
      .viewType = VK_IMAGE_VIEW_TYPE_2D,
      .format = to_vk(texture_->format()),
      .subresourceRange = {aspect_of(texture_->format()), 0, 1, 0, 1},
  };
  if (vkCreateImageView(texture_->device().handle(), &info, nullptr, &view_) != VK_SUCCESS) {
    view_ = VK_NULL_HANDLE;
    texture_->device().report_error("texture view not created");
  }
}

TextureView::~TextureView() {
  // Runs before texture_ is released, so the image and the device still exist while the view is
  // destroyed.
  if (view_ != VK_NULL_HANDLE) vkDestroyImageView(texture_->device().handle(), view_, nullptr);
}

Sampler::Sampler(std::shared_ptr<Device> device, const SamplerDesc& desc) : device_(std::move(device)) {
  auto filter = [](FilterMode m) { return m == FilterMode::Linear ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; };
  // Coordinates outside the texture take the edge texel on all axes. Textures here have a single
  // level, hence the maxLod of 0. Fields not named are zero, which leaves anisotropy and depth
  // comparison off.
  const VkSamplerCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO,
      .magFilter = filter(desc.mag),
      .minFilter = filter(desc.min),
      .mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST,
      .addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
      .addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
      .addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
      .maxLod = 0.0f,
  };
  if (vkCreateSampler(device_->handle(), &info, nullptr, &sampler_) != VK_SUCCESS) {
    sampler_ = VK_NULL_HANDLE;
    device_->report_error("sampler not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_SAMPLER, reinterpret_cast<std::uint64_t>(sampler_), desc.label);
}

Sampler::~Sampler() {
  if (sampler_ != VK_NULL_HANDLE) vkDestroySampler(device_->handle(), sampler_, nullptr);
}

// The pool holds `count` timestamps, and Vulkan requires at least one. Queries in a new pool must
// be reset before they are first written. The label goes to the device for naming and is not kept
// here.
QuerySet::QuerySet(std::shared_ptr<Device> device, std::string label, std::uint32_t count)
    : device_(std::move(device)), count_(count) {
  const VkQueryPoolCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO,
      .queryType = VK_QUERY_TYPE_TIMESTAMP,
      .queryCount = count,
  };
  if (vkCreateQueryPool(device_->handle(), &info, nullptr, &pool_) != VK_SUCCESS) {
    pool_ = VK_NULL_HANDLE;
    device_->report_error("query set not created");
    return;
  }
  device_->name(VK_OBJECT_TYPE_QUERY_POOL, reinterpret_cast<std::uint64_t>(pool_), label);
}

QuerySet::~QuerySet() {
  if (pool_ != VK_NULL_HANDLE) vkDestroyQueryPool(device_->handle(), pool_, nullptr);
}

}  // namespace kelp::gpu::vk
