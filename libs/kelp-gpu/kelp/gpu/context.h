#pragma once
// One GPU context per drawing surface: the process-wide instance, the chosen
// adapter, and a device with its queue opened on it.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "kelp/gpu/pick.h"
#include "kelp/gpu/surface.h"
#include "kelp/gpu/vk/device.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/gpu/vk/instance.h"

namespace kelp::gpu {

struct GpuContext {
  std::shared_ptr<vk::Instance> instance;
  std::shared_ptr<const vk::Adapter> adapter;
  std::shared_ptr<vk::Device> device;
  std::shared_ptr<vk::Queue> queue;

  bool suits(const Surface& surface, std::uint64_t native_features, std::uint64_t web_features,
             bool translucent) const;
};

// The back-end mask of every back end the layer knows; the registry's only key.
inline constexpr std::uint32_t ALL_BACKENDS = 0x3f;

// The GPU set-up lock (gpu::INIT_LOCK): held by `shared` and `init` throughout.
std::recursive_mutex& init_lock();

// The registered instance, created on first use.
std::shared_ptr<vk::Instance> shared();

// Makes the registered instance and lists its adapters on a thread of its own. The
// driver loader's first call opens every installed driver (tens of milliseconds), so a
// program that starts this early has it done while it builds its state and window;
// a window that asks sooner waits on the set-up lock. Joined on destruction.
class InstanceWarmUp {
 public:
  InstanceWarmUp();
  InstanceWarmUp(const InstanceWarmUp&) = delete;
  InstanceWarmUp& operator=(const InstanceWarmUp&) = delete;

 private:
  std::jthread thread_;
};

std::expected<GpuContext, std::string> init(std::shared_ptr<vk::Instance> instance, const Surface* surface,
                                            std::uint64_t native_features, std::uint64_t web_features,
                                            bool translucent);

std::expected<std::pair<std::shared_ptr<vk::Device>, std::shared_ptr<vk::Queue>>, std::string> request_device(
    const std::shared_ptr<vk::Instance>& instance, const vk::Adapter& adapter, std::uint64_t native_features,
    std::uint64_t web_features);

// "kelp-vk vulkan on <adapter name>".
std::string adapter_name(const vk::Device& device);

}  // namespace kelp::gpu
