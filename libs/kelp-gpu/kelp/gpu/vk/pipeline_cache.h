#pragma once
// A device's compiled pipelines kept on disk between runs: the driver's cache data
// is loaded when the device is made and written back when it is released, so the
// next start finds its shaders compiled. The file is trusted only when it is whole
// (its length and digest hold) and was written by this device's driver (vendor,
// device and cache UUID of its header); any other file is ignored and replaced.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <vulkan/vulkan.h>

namespace kelp::gpu::vk {

// The folder the cache files go to, set once by the application (its own cache
// folder); none, the default, keeps no file.
void set_pipeline_cache_folder(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> pipeline_cache_folder();

// What a driver's cache data must have been made by.
struct CacheIdentity {
  std::uint32_t vendor = 0;
  std::uint32_t device = 0;
  std::array<std::uint8_t, VK_UUID_SIZE> uuid{};
};
CacheIdentity cache_identity(VkPhysicalDevice physical);

// The file's bytes for a driver's cache data, and the driver data inside a file
// that is whole and of `identity`'s driver (none otherwise).
std::string pack_cache(std::string_view driver_data);
std::optional<std::string_view> unpack_cache(std::string_view file, const CacheIdentity& identity);

// How the cache began: no file to read (or no folder), a file loaded, a file refused.
enum class CacheStart : std::uint8_t { Empty, Loaded, Refused };

class PipelineCache {
 public:
  // A cache for `device`, from its file when one is there and sound. Null when the
  // driver makes no cache object.
  static std::unique_ptr<PipelineCache> open(VkDevice device, VkPhysicalDevice physical);
  ~PipelineCache();
  PipelineCache(const PipelineCache&) = delete;
  PipelineCache& operator=(const PipelineCache&) = delete;

  VkPipelineCache handle() const { return cache_; }
  CacheStart start() const { return start_; }
  // The file of this device's cache, when a folder is set.
  const std::optional<std::filesystem::path>& path() const { return path_; }
  // Writes the driver's data to the file (whole or not at all) when it differs from
  // what was read; false when writing failed.
  bool save() const;

 private:
  PipelineCache(VkDevice device, VkPipelineCache cache, CacheStart start, std::optional<std::filesystem::path> path,
                std::string loaded);

  VkDevice device_;
  VkPipelineCache cache_;
  CacheStart start_;
  std::optional<std::filesystem::path> path_;
  std::string loaded_;  // the driver data the cache began with
};

}  // namespace kelp::gpu::vk
