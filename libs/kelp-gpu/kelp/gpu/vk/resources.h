#pragma once
// Buffers, textures and their views, samplers and timestamp query sets. Every
// object holds its device; commands that use an object keep it alive until they ran.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <vulkan/vulkan.h>

#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/format.h"

namespace kelp::gpu::vk {

namespace buffer_usage {
inline constexpr std::uint32_t MAP_READ = 1u << 0;
inline constexpr std::uint32_t MAP_WRITE = 1u << 1;
inline constexpr std::uint32_t COPY_SRC = 1u << 2;
inline constexpr std::uint32_t COPY_DST = 1u << 3;
inline constexpr std::uint32_t INDEX = 1u << 4;
inline constexpr std::uint32_t VERTEX = 1u << 5;
inline constexpr std::uint32_t UNIFORM = 1u << 6;
inline constexpr std::uint32_t STORAGE = 1u << 7;
inline constexpr std::uint32_t QUERY_RESOLVE = 1u << 8;
}  // namespace buffer_usage

namespace texture_usage {
inline constexpr std::uint32_t COPY_SRC = 1u << 0;
inline constexpr std::uint32_t COPY_DST = 1u << 1;
inline constexpr std::uint32_t TEXTURE_BINDING = 1u << 2;
inline constexpr std::uint32_t STORAGE_BINDING = 1u << 3;
inline constexpr std::uint32_t RENDER_ATTACHMENT = 1u << 4;
}  // namespace texture_usage

struct BufferDesc {
  std::string label;
  std::uint64_t size = 0;
  std::uint32_t usage = 0;
  bool mapped_at_creation = false;
};

enum class MapMode : std::uint8_t { Read, Write };

class Buffer {
 public:
  struct Parts;
  Buffer(std::shared_ptr<Device> device, const BufferDesc& desc);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  VkBuffer handle() const { return buffer_; }
  std::uint64_t size() const { return size_; }
  std::uint32_t usage() const { return usage_; }
  const std::string& label() const { return label_; }
  Device& device() const { return *device_; }

  // The bytes while the buffer is mapped; empty otherwise.
  std::span<std::byte> mapped_range() const;
  bool is_mapped() const { return mapped_; }
  void unmap() { mapped_ = false; }
  // Maps once all work submitted so far has completed; the callback hears how it went.
  static void map_async(const std::shared_ptr<Buffer>& buffer, MapMode mode, WorkCallback callback);
  // What an encoder's map-on-submit calls when its work completed.
  void set_mapped() { mapped_ = true; }

 private:
  std::shared_ptr<Device> device_;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  std::byte* host_ = nullptr;  // persistent mapping of host-visible memory
  std::uint64_t size_ = 0;
  std::uint32_t usage_ = 0;
  std::string label_;
  bool mapped_ = false;
};

struct TextureDesc {
  std::string label;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  TextureFormat format = TextureFormat::Rgba8Unorm;
  std::uint32_t usage = 0;
};

// Images live in the general layout from creation on; the encoder's barriers order
// every use, so no per-use layout tracking is needed.
class Texture {
 public:
  // The image and its memory, kept alive by every submission that uses them.
  struct Image {
    std::shared_ptr<Device> device;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    bool owned = true;  // false: another object (a swapchain) destroys the image
    ~Image();
  };

  Texture(std::shared_ptr<Device> device, const TextureDesc& desc);
  // An image another object owns, such as a swapchain's: never destroyed
  // here, and kept in whatever layout its owner moves it to, so every use of
  // it goes between the owner's own barriers.
  Texture(std::shared_ptr<Device> device, VkImage borrowed, const TextureDesc& desc);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  VkImage handle() const { return image_->image; }
  const std::shared_ptr<Image>& image() const { return image_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  TextureFormat format() const { return format_; }
  std::uint32_t usage() const { return usage_; }
  const std::string& label() const { return label_; }
  Device& device() const { return *device_; }

 private:
  std::shared_ptr<Device> device_;
  std::shared_ptr<Image> image_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  TextureFormat format_;
  std::uint32_t usage_ = 0;
  std::string label_;
};

// The default view: the whole texture.
class TextureView {
 public:
  explicit TextureView(std::shared_ptr<Texture> texture);
  ~TextureView();
  TextureView(const TextureView&) = delete;
  TextureView& operator=(const TextureView&) = delete;

  VkImageView handle() const { return view_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

 private:
  std::shared_ptr<Texture> texture_;
  VkImageView view_ = VK_NULL_HANDLE;
};

enum class FilterMode : std::uint8_t { Nearest, Linear };

struct SamplerDesc {
  std::string label;
  FilterMode mag = FilterMode::Nearest;
  FilterMode min = FilterMode::Nearest;
};

class Sampler {
 public:
  Sampler(std::shared_ptr<Device> device, const SamplerDesc& desc);
  ~Sampler();
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;
  VkSampler handle() const { return sampler_; }

 private:
  std::shared_ptr<Device> device_;
  VkSampler sampler_ = VK_NULL_HANDLE;
};

// Timestamp queries.
class QuerySet {
 public:
  QuerySet(std::shared_ptr<Device> device, std::string label, std::uint32_t count);
  ~QuerySet();
  QuerySet(const QuerySet&) = delete;
  QuerySet& operator=(const QuerySet&) = delete;
  VkQueryPool handle() const { return pool_; }
  std::uint32_t count() const { return count_; }

 private:
  std::shared_ptr<Device> device_;
  VkQueryPool pool_ = VK_NULL_HANDLE;
  std::uint32_t count_ = 0;
};

}  // namespace kelp::gpu::vk
