#include "kelp/gpu/vk/pipeline_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kelp/gpu/context.h"
#include "kelp/gpu/shaders/pipelines.h"
#include "kelp/gpu/testing/gpu_test.h"

namespace kelp::gpu::vk {
namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return std::move(out).str();
}

void write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A driver header (length, version, vendor, device, UUID) followed by `rest`.
std::string driver_data(const CacheIdentity& id, std::string_view rest, std::uint32_t version = 1) {
  std::string out;
  for (const std::uint32_t v : {std::uint32_t{16 + VK_UUID_SIZE}, version, id.vendor, id.device}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  out.append(reinterpret_cast<const char*>(id.uuid.data()), id.uuid.size());
  out.append(rest);
  return out;
}

// Each device made here is a start of the program: it reads the cache folder's file
// when it is made and writes it when it is released, as the windows' devices do.
class PipelineCacheFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kelp-pipeline-cache-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    set_pipeline_cache_folder(folder_ / "app");
  }
  void TearDown() override {
    set_pipeline_cache_folder(std::nullopt);
    std::filesystem::remove_all(folder_);
  }

  // Makes a device, compiles the uber pipeline through its cache and releases it;
  // answers how its cache began and the file it used.
  std::pair<CacheStart, std::filesystem::path> start() {
    auto context = gpu::init(gpu::shared(), nullptr, 0, 0, false);
    EXPECT_TRUE(context.has_value());
    if (!context) return {CacheStart::Empty, {}};
    const PipelineCache* cache = context->device->pipeline_cache_record();
    EXPECT_NE(cache, nullptr);
    if (cache == nullptr || !cache->path()) return {CacheStart::Empty, {}};
    const auto result = std::pair{cache->start(), *cache->path()};
    identity_ = cache_identity(context->adapter->physical);
    { const shaders::UberPipelines pipelines(context->device, TextureFormat::Rgba8Unorm); }
    return result;
  }

  // The file unpacks as this device's driver's cache.
  bool file_is_sound(const std::filesystem::path& path) const {
    const std::string bytes = read(path);
    return unpack_cache(bytes, identity_).has_value();
  }

  std::filesystem::path folder_;
  CacheIdentity identity_;
};

TEST_F(PipelineCacheFile, TheNextStartReadsWhatTheFirstWrote) {
  const auto [first, path] = start();
  EXPECT_EQ(first, CacheStart::Empty);
  EXPECT_EQ(path.parent_path(), folder_ / "app");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(file_is_sound(path));
  const auto [second, again] = start();
  EXPECT_EQ(second, CacheStart::Loaded);
  EXPECT_EQ(again, path);
  EXPECT_TRUE(file_is_sound(path));
}

// A file that is not whole, or another driver's, is never handed to the driver: the
// device starts empty and its release writes a sound file in its place.
TEST_F(PipelineCacheFile, AFileNotWholeOrForeignIsRefusedAndReplaced) {
  const auto [first, path] = start();
  ASSERT_EQ(first, CacheStart::Empty);
  const std::string sound = read(path);
  CacheIdentity other_uuid = identity_;
  other_uuid.uuid[0] ^= 0xff;
  CacheIdentity other_device = identity_;
  other_device.device += 1;
  std::string flipped = sound;
  flipped.back() = static_cast<char>(flipped.back() ^ 0x5a);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"garbage", "not a cache at all"},
      {"cut short", sound.substr(0, sound.size() - 1)},
      {"a byte changed", flipped},
      {"another driver's build", pack_cache(driver_data(other_uuid, "compiled code"))},
      {"another device", pack_cache(driver_data(other_device, "compiled code"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(path, c.bytes);
    const auto [began, same] = start();
    EXPECT_EQ(began, CacheStart::Refused);
    EXPECT_TRUE(file_is_sound(same));
    EXPECT_EQ(start().first, CacheStart::Loaded);
  }
}

TEST(PipelineCacheFormat, UnpacksOnlyWholeFilesOfTheSameDriver) {
  const CacheIdentity id{.vendor = 0x10005, .device = 7, .uuid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
  const std::string data = driver_data(id, "compiled code");
  const std::string file = pack_cache(data);
  ASSERT_EQ(unpack_cache(file, id), std::optional<std::string_view>(data));
  CacheIdentity other_vendor = id;
  other_vendor.vendor = 0x1002;
  const struct {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"empty", ""},
      {"only the magic", file.substr(0, 20)},
      {"longer than its length says", file + "x"},
      {"another vendor", pack_cache(driver_data(other_vendor, "compiled code"))},
      {"another header version", pack_cache(driver_data(id, "compiled code", 2))},
      {"a driver header cut short", pack_cache(data.substr(0, 20))},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(unpack_cache(r.bytes, id), std::nullopt);
  }
}

}  // namespace
}  // namespace kelp::gpu::vk
