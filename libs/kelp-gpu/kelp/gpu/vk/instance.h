#pragma once
// The process's Vulkan instance, its debug messenger and the adapters it sees.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

namespace kelp::gpu::vk {

enum class Backend : std::uint8_t { Vulkan };
enum class DeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

std::string_view backend_name(Backend backend);
std::string_view device_type_name(DeviceType type);

// Standard features the renderer may ask for, as bits of the web feature word.
inline constexpr std::uint64_t FEATURE_TIMESTAMP_QUERY = 1ull << 0;

struct Limits {
  std::uint32_t max_texture_dimension_1d = 0;
  std::uint32_t max_texture_dimension_2d = 0;
  std::uint32_t max_texture_dimension_3d = 0;
  std::uint32_t min_uniform_buffer_offset_alignment = 256;
  std::uint32_t min_storage_buffer_offset_alignment = 256;
  std::uint32_t max_inter_stage_shader_variables = 0;
  std::uint32_t max_color_attachments = 0;
  std::uint32_t max_compute_workgroup_storage_size = 0;
  std::uint32_t max_storage_buffers_per_shader_stage = 0;
  std::uint32_t max_uniform_buffer_binding_size = 0;
  float timestamp_period = 1.0f;  // nanoseconds per timestamp tick
  friend bool operator==(const Limits&, const Limits&) = default;
};

struct AdapterInfo {
  std::string name;
  std::string pci_bus_id;  // "dddd:bb:dd.f", empty when the driver does not say
  Backend backend = Backend::Vulkan;
  DeviceType device_type = DeviceType::Other;
  std::uint64_t native_features = 0;
  std::uint64_t web_features = 0;
  Limits limits;
};

struct Adapter {
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  std::uint32_t queue_family = 0;
  AdapterInfo info;
};

// Receives every validation message; tests install one that fails the test.
using ValidationHandler = std::function<void(std::string_view message)>;
void set_validation_handler(ValidationHandler handler);

class Instance {
  struct Key {};

 public:
  explicit Instance(Key) {}
  // Validation layers and the debug messenger are on when KELP_GPU_VALIDATION is set
  // to anything but "0" (read once per process).
  static std::shared_ptr<Instance> create();
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  VkInstance handle() const { return instance_; }
  bool validation() const { return validation_; }
  // Every adapter with a graphics queue, in the loader's order.
  std::vector<Adapter> adapters() const;

  void set_name(VkDevice device, VkObjectType type, std::uint64_t handle, const std::string& label) const;

 private:
  VkInstance instance_ = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
  PFN_vkSetDebugUtilsObjectNameEXT set_name_ = nullptr;
  bool validation_ = false;
};

}  // namespace kelp::gpu::vk
