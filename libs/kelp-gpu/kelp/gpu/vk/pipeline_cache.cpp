/*
 * Keeps a driver's pipeline cache data in a file between runs. PipelineCache::open reads the file,
 * lets unpack_cache check it and seeds the Vulkan cache with the result; save fetches the data
 * back and writes it through pack_cache. The folder is process-wide state behind a mutex and is
 * consulted only in open, so it has to be set before then, and changing it later does not move a
 * cache already open. A file that cannot be used leads to an empty cache, not to an error.
 */
#include "kelp/gpu/vk/pipeline_cache.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "base/file_replacement.h"
#include "base/read_file.h"
#include "base/sha256.h"

namespace kelp::gpu::vk {
namespace {

// The file: this magic, the driver data's length (8 bytes, little endian), its
// SHA-256 digest, then the data (which begins with the driver's own header).
constexpr std::string_view kMagic = "kelp-vk-pipelines-1\n";
constexpr std::size_t kDigestSize = 32;
// 20 bytes of magic, 8 of length and 32 of digest: the driver data starts at byte 60.
constexpr std::size_t kFileHeader = kMagic.size() + 8 + kDigestSize;
// Larger files are not read: no driver's cache of this program's few pipelines comes near.
constexpr std::uintmax_t kLargestFile = 256u << 20;

// A function-local static is built on first use, so the lock works even when called during static
// initialisation.
std::mutex& folder_lock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::filesystem::path>& folder_slot() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

// The caller must make sure that four bytes follow `at`. The cast through unsigned char stops
// bytes of 0x80 and above from sign-extending into the higher bits: 02 10 00 00 reads as 0x1002.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

std::string file_name(const CacheIdentity& id) {
  // The width 4 is a minimum: vendor 0x10005 and device 7 give pipelines-10005-0007.bin. The UUID
  // is not in the name, so a driver with a new UUID finds the old file, refuses it and later
  // replaces it.
  char name[64];
  std::snprintf(name, sizeof name, "pipelines-%04x-%04x.bin", id.vendor, id.device);
  return name;
}

}  // namespace

void set_pipeline_cache_folder(std::optional<std::filesystem::path> folder) {
  std::lock_guard lock(folder_lock());
  folder_slot() = std::move(folder);
}

// Returns a copy made under the lock, so the caller holds no reference into the shared slot.
std::optional<std::filesystem::path> pipeline_cache_folder() {
  std::lock_guard lock(folder_lock());
  return folder_slot();
}

CacheIdentity cache_identity(VkPhysicalDevice physical) {
  VkPhysicalDeviceProperties props{};
  vkGetPhysicalDeviceProperties(physical, &props);
  CacheIdentity id{.vendor = props.vendorID, .device = props.deviceID};
  std::memcpy(id.uuid.data(), props.pipelineCacheUUID, VK_UUID_SIZE);
  return id;
}

std::string pack_cache(std::string_view driver_data) {
  std::string out(kMagic);
  const std::uint64_t size = driver_data.size();
  // Low byte first, whatever the host's byte order: 300 is stored as 2c 01 followed by six zero
  // bytes.
  for (std::size_t i = 0; i < 8; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  const auto digest = base::sha256(driver_data);
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  out.append(driver_data);
  return out;
}

// The result is a view into `file` and is valid only as long as those bytes are.
std::optional<std::string_view> unpack_cache(std::string_view file, const CacheIdentity& identity) {
  // The size test must come first, since the fixed offsets read below rely on it.
  if (file.size() < kFileHeader || !file.starts_with(kMagic)) return std::nullopt;
  std::uint64_t size = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    size |= static_cast<std::uint64_t>(static_cast<unsigned char>(file[kMagic.size() + i])) << (8 * i);
  }
  const std::string_view data = file.substr(kFileHeader);
  // Must match exactly, so extra bytes at the end are refused as well as missing ones.
  if (size != data.size()) return std::nullopt;
  const auto digest = base::sha256(data);
  if (std::memcmp(digest.data(), file.data() + kMagic.size() + 8, kDigestSize) != 0) return std::nullopt;
  // The driver's header (VkPipelineCacheHeaderVersionOne): length, version, vendor,
  // device, cache UUID.
  constexpr std::size_t kDriverHeader = 16 + VK_UUID_SIZE;
  if (data.size() < kDriverHeader) return std::nullopt;
  const std::uint32_t header_size = read_u32(data, 0);
  // A header longer than the 32 bytes known here is accepted as long as it fits inside the data.
  if (header_size < kDriverHeader || header_size > data.size()) return std::nullopt;
  if (read_u32(data, 4) != VK_PIPELINE_CACHE_HEADER_VERSION_ONE) return std::nullopt;
  if (read_u32(data, 8) != identity.vendor || read_u32(data, 12) != identity.device) return std::nullopt;
  if (std::memcmp(data.data() + 16, identity.uuid.data(), VK_UUID_SIZE) != 0) return std::nullopt;
  return data;
}

PipelineCache::PipelineCache(VkDevice device, VkPipelineCache cache, CacheStart start,
                             std::optional<std::filesystem::path> path, std::string loaded)
    : device_(device), cache_(cache), start_(start), path_(std::move(path)), loaded_(std::move(loaded)) {}

std::unique_ptr<PipelineCache> PipelineCache::open(VkDevice device, VkPhysicalDevice physical) {
  const CacheIdentity identity = cache_identity(physical);
  std::optional<std::filesystem::path> path;
  if (const auto folder = pipeline_cache_folder()) path = *folder / file_name(identity);
  CacheStart start = CacheStart::Empty;
  std::string loaded;
  if (path) {
    // A file that cannot be read leaves the start at Empty; Refused is kept for one that was read
    // and failed its checks.
    if (const std::expected<std::string, base::Error> file = base::read_file(*path, kLargestFile)) {
      if (const auto data = unpack_cache(*file, identity)) {
        // Copied because the view points into `file`, which ends with this block, while the bytes
        // are needed for creation and again in save.
        loaded = std::string(*data);
        start = CacheStart::Loaded;
      } else {
        start = CacheStart::Refused;
      }
    }
  }
  VkPipelineCacheCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO,
      .initialDataSize = loaded.size(),
      .pInitialData = loaded.empty() ? nullptr : loaded.data(),
  };
  VkPipelineCache cache = VK_NULL_HANDLE;
  if (vkCreatePipelineCache(device, &info, nullptr, &cache) != VK_SUCCESS) {
    // A driver may still refuse data it wrote; start empty then.
    info.initialDataSize = 0;
    info.pInitialData = nullptr;
    loaded.clear();
    // Only Loaded changes, as its data has just been dropped; Empty and Refused still hold.
    start = start == CacheStart::Loaded ? CacheStart::Refused : start;
    if (vkCreatePipelineCache(device, &info, nullptr, &cache) != VK_SUCCESS) return nullptr;
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<PipelineCache>(new PipelineCache(device, cache, start, std::move(path), std::move(loaded)));
}

// The device is a raw handle that is not owned here, so the cache must be destroyed before it.
PipelineCache::~PipelineCache() { vkDestroyPipelineCache(device_, cache_, nullptr); }

bool PipelineCache::save() const {
  if (!path_) return true;
  std::size_t size = 0;
  if (vkGetPipelineCacheData(device_, cache_, &size, nullptr) != VK_SUCCESS) return false;
  std::string data(size, '\0');
  const VkResult r = vkGetPipelineCacheData(device_, cache_, &size, data.data());
  // VK_INCOMPLETE means the cache grew between the two calls. What was written is still usable,
  // and `size` now holds its length.
  if (r != VK_SUCCESS && r != VK_INCOMPLETE) return false;
  data.resize(size);
  if (data.empty()) return true;
  // Only a loaded start may skip the write: after a refused one the bad file is still on disk and
  // has to be replaced.
  if (start_ == CacheStart::Loaded && data == loaded_) return true;
  std::error_code ec;
  // The return value is false for a folder that already exists, so `ec` is what tells failure.
  std::filesystem::create_directories(path_->parent_path(), ec);
  if (ec) return false;
  return base::replace_file(*path_, pack_cache(data), 0600).has_value();
}

}  // namespace kelp::gpu::vk
