/*
 * Creates the Vulkan instance, optionally with validation, and turns the physical devices it finds
 * into plain Adapter records. Instance::create picks layers and extensions, makes the instance and
 * then fetches the debug entry points, which exist only when validation is on. Instance::adapters
 * filters the devices and passes the usable ones to describe, which copies names, limits and
 * features out of Vulkan's structures. Validation messages arrive through on_message, which reads
 * a process-wide handler shared by all instances and guarded by one mutex.
 */
#include "kelp/gpu/vk/instance.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "base/fatal.h"
#include "kelp/gpu/wayland_messages.h"

namespace kelp::gpu::vk {
namespace {

// A function-local static is built on first use, in a thread-safe way, so the mutex is ready even
// if a handler is installed during static initialisation of another source file.
std::mutex& handler_mutex() {
  static std::mutex m;
  return m;
}

// Access needs handler_mutex held, because a driver may deliver messages on one thread while
// another replaces the handler. An empty function means messages go to stderr.
ValidationHandler& handler() {
  static ValidationHandler h;
  return h;
}

// The window-system surface extensions the loader offers: windows of either
// platform backend can then get a surface on the one process-wide instance.
std::vector<const char*> surface_extensions() {
  // The returned pointers refer to these string literals and not to the local props vector, so
  // they stay valid after the function returns.
  static constexpr const char* wanted[] = {"VK_KHR_surface", "VK_KHR_xcb_surface", "VK_KHR_wayland_surface"};
  std::uint32_t count = 0;
  // The first call asks only for the count and the second fills the array. The same two-step
  // pattern is used for device extensions, queue families and physical devices below.
  vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> props(count);
  vkEnumerateInstanceExtensionProperties(nullptr, &count, props.data());
  std::vector<const char*> out;
  for (const char* name : wanted) {
    for (const auto& p : props) {
      if (std::string_view(name) == p.extensionName) out.push_back(name);
    }
  }
  return out;
}

bool validation_wanted() {
  // The lambda runs once, so changing the variable later in the process has no effect. An empty
  // value still turns validation on, since it is set and differs from "0".
  static const bool wanted = [] {
    const char* v = std::getenv("KELP_GPU_VALIDATION");
    return v != nullptr && std::string_view(v) != "0";
  }();
  return wanted;
}

// Vulkan calls this on whichever thread made the triggering call. Returning VK_FALSE lets that
// call go on as normal; VK_TRUE would ask the layer to abort it.
VKAPI_ATTR VkBool32 VKAPI_CALL on_message(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                          VkDebugUtilsMessageTypeFlagsEXT,
                                          const VkDebugUtilsMessengerCallbackDataEXT* data, void*) {
  if (severity < VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT) return VK_FALSE;
  const std::string_view text = data->pMessage != nullptr ? data->pMessage : "";
  // The handler is copied under the lock and called after it is released, so a handler may itself
  // call set_validation_handler without deadlocking, and a slow one does not block other threads.
  ValidationHandler h;
  {
    std::lock_guard lock(handler_mutex());
    h = handler();
  }
  if (h) {
    h(text);
  } else {
    // A string_view need not end in a null byte, so the length is passed as the precision of %.*s.
    std::fprintf(stderr, "kelp: vulkan validation: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  return VK_FALSE;
}

DeviceType type_of(VkPhysicalDeviceType t) {
  switch (t) {
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return DeviceType::IntegratedGpu;
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return DeviceType::DiscreteGpu;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return DeviceType::VirtualGpu;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return DeviceType::Cpu;
    default: return DeviceType::Other;
  }
}

bool has_extension(VkPhysicalDevice physical, std::string_view name) {
  std::uint32_t count = 0;
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr);
  std::vector<VkExtensionProperties> props(count);
  vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, props.data());
  for (const auto& p : props) {
    if (name == p.extensionName) return true;
  }
  return false;
}

// Gives an empty string when the driver lacks the PCI extension, as the query structure may only
// be chained when it is supported. Domain 0, bus 3, device 0, function 0 becomes "0000:03:00.0";
// the fields are hexadecimal, so bus 10 prints as 0a.
std::string pci_bus_id(VkPhysicalDevice physical) {
  if (!has_extension(physical, VK_EXT_PCI_BUS_INFO_EXTENSION_NAME)) return {};
  VkPhysicalDevicePCIBusInfoPropertiesEXT pci{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PCI_BUS_INFO_PROPERTIES_EXT};
  VkPhysicalDeviceProperties2 props{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, .pNext = &pci};
  vkGetPhysicalDeviceProperties2(physical, &props);
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%02x:%02x.%x", pci.pciDomain, pci.pciBus, pci.pciDevice, pci.pciFunction);
  return text;
}

// Takes the lowest-numbered family with graphics support. Vulkan lets graphics queues do transfers
// as well, so copies and rendering can share this one family.
std::optional<std::uint32_t> graphics_family(VkPhysicalDevice physical) {
  std::uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0) return i;
  }
  return std::nullopt;
}

Adapter describe(VkPhysicalDevice physical, std::uint32_t family) {
  VkPhysicalDeviceProperties props{};
  vkGetPhysicalDeviceProperties(physical, &props);
  const VkPhysicalDeviceLimits& l = props.limits;
  std::uint64_t web = 0;
  // The limit covers all graphics and compute queues at once, so there is no need to look at the
  // chosen family's own timestamp bits.
  if (l.timestampComputeAndGraphics == VK_TRUE) web |= FEATURE_TIMESTAMP_QUERY;
  return Adapter{
      .physical = physical,
      .queue_family = family,
      .info =
          AdapterInfo{
              .name = props.deviceName,
              .pci_bus_id = pci_bus_id(physical),
              .backend = Backend::Vulkan,
              .device_type = type_of(props.deviceType),
              .native_features = 0,
              .web_features = web,
              .limits =
                  Limits{
                      .max_texture_dimension_1d = l.maxImageDimension1D,
                      .max_texture_dimension_2d = l.maxImageDimension2D,
                      .max_texture_dimension_3d = l.maxImageDimension3D,
                      .min_uniform_buffer_offset_alignment = static_cast<std::uint32_t>(l.minUniformBufferOffsetAlignment),
                      .min_storage_buffer_offset_alignment = static_cast<std::uint32_t>(l.minStorageBufferOffsetAlignment),
                      .max_inter_stage_shader_variables = l.maxFragmentInputComponents / 4,
                      .max_color_attachments = l.maxColorAttachments,
                      .max_compute_workgroup_storage_size = l.maxComputeSharedMemorySize,
                      .max_storage_buffers_per_shader_stage = l.maxPerStageDescriptorStorageBuffers,
                      .max_uniform_buffer_binding_size = l.maxUniformBufferRange,
                      .timestamp_period = l.timestampPeriod,
                  },
          },
  };
}

}  // namespace

std::string_view backend_name(Backend) { return "vulkan"; }

std::string_view device_type_name(DeviceType type) {
  switch (type) {
    case DeviceType::IntegratedGpu: return "integrated GPU";
    case DeviceType::DiscreteGpu: return "discrete GPU";
    case DeviceType::VirtualGpu: return "virtual GPU";
    case DeviceType::Cpu: return "CPU";
    case DeviceType::Other: break;
  }
  return "other";
}

// Replaces the handler for the whole process; an empty function brings back the stderr output. A
// message already being delivered may still finish on the old copy after this returns.
void set_validation_handler(ValidationHandler h) {
  std::lock_guard lock(handler_mutex());
  handler() = std::move(h);
}

std::shared_ptr<Instance> Instance::create() {
  // The loader's device-select layer connects to Wayland as the instance is made.
  route_wayland_messages();
  // Key is private, so only Instance can supply one, yet the constructor stays public as
  // make_shared requires.
  auto self = std::make_shared<Instance>(Key{});
  self->validation_ = validation_wanted();
  const VkApplicationInfo app{
      .sType = VK_STRUCTURE_TYPE_APPLICATION_INFO,
      .pApplicationName = "kelp",
      .applicationVersion = 1,
      .pEngineName = "kelp",
      .engineVersion = 1,
      .apiVersion = VK_API_VERSION_1_3,
  };
  std::vector<const char*> layers;
  std::vector<const char*> extensions = surface_extensions();
  if (self->validation_) {
    // Neither the layer nor the debug extension is checked for first. With validation requested on
    // a machine that lacks them, vkCreateInstance fails and the fatal branch below is taken.
    layers.push_back("VK_LAYER_KHRONOS_validation");
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  }
  // This struct is used twice: chained into the instance creation, so messages from creating and
  // destroying the instance are heard too, and then to make the lasting messenger.
  const VkDebugUtilsMessengerCreateInfoEXT messenger_info{
      .sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT,
      .messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
      // Performance hints are left out: images stay in the general layout on purpose.
      .messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT,
      .pfnUserCallback = on_message,
  };
  const VkInstanceCreateInfo info{
      .sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO,
      .pNext = self->validation_ ? &messenger_info : nullptr,
      .pApplicationInfo = &app,
      .enabledLayerCount = static_cast<std::uint32_t>(layers.size()),
      .ppEnabledLayerNames = layers.data(),
      .enabledExtensionCount = static_cast<std::uint32_t>(extensions.size()),
      .ppEnabledExtensionNames = extensions.data(),
  };
  if (vkCreateInstance(&info, nullptr, &self->instance_) != VK_SUCCESS) {
    base::fatal("kelp: no Vulkan instance");
  }
  if (self->validation_) {
    // Extension functions are not exported by the loader as core ones are, so they are looked up
    // by name and may come back null.
    auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkCreateDebugUtilsMessengerEXT"));
    self->set_name_ = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(self->instance_, "vkSetDebugUtilsObjectNameEXT"));
    if (create != nullptr) create(self->instance_, &messenger_info, nullptr, &self->messenger_);
  }
  return self;
}

// The messenger belongs to the instance and has to go first. Both handles start null, so an object
// whose setup stopped early destroys only what it made.
Instance::~Instance() {
  if (messenger_ != VK_NULL_HANDLE) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance_, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy != nullptr) destroy(instance_, messenger_, nullptr);
  }
  if (instance_ != VK_NULL_HANDLE) vkDestroyInstance(instance_, nullptr);
}

std::vector<Adapter> Instance::adapters() const {
  std::uint32_t count = 0;
  vkEnumeratePhysicalDevices(instance_, &count, nullptr);
  std::vector<VkPhysicalDevice> physicals(count);
  vkEnumeratePhysicalDevices(instance_, &count, physicals.data());
  std::vector<Adapter> out;
  for (VkPhysicalDevice p : physicals) {
    VkPhysicalDeviceProperties props{};
    vkGetPhysicalDeviceProperties(p, &props);
    if (props.apiVersion < VK_API_VERSION_1_3) continue;  // dynamic rendering and timelines are core from 1.3
    // Devices without a graphics family are left out, so queue_family is a real index in each
    // returned record.
    if (const auto family = graphics_family(p)) out.push_back(describe(p, *family));
  }
  return out;
}

// Does nothing without validation, because set_name_ is only looked up then. Callers can therefore
// name objects unconditionally.
void Instance::set_name(VkDevice device, VkObjectType type, std::uint64_t handle, const std::string& label) const {
  if (set_name_ == nullptr || label.empty()) return;
  const VkDebugUtilsObjectNameInfoEXT info{
      .sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT,
      .objectType = type,
      .objectHandle = handle,
      .pObjectName = label.c_str(),
  };
  set_name_(device, &info);
}

}  // namespace kelp::gpu::vk
