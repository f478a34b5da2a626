#pragma once
// One GPU context per drawing surface: the process-wide instance, the chosen
// adapter, and a device with its queue opened on it.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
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

// The process's shared context: the last one a window or overlay made (or took from
// parking), so that the others draw with its device. The process keeps only a weak
// reference: the context goes with its last holder. A holder keeps the share it got; the
// context is that holder's alone while its share is the only one.
using SharedContext = std::shared_ptr<const GpuContext>;
// Makes `context` the shared one; answers the caller's share of it.
SharedContext share(const GpuContext& context);
// The shared context while something holds it, after a set-up in progress (under the
// set-up lock) has finished.
SharedContext shared_context();

std::expected<GpuContext, std::string> init(std::shared_ptr<vk::Instance> instance, const Surface* surface,
                                            std::uint64_t native_features, std::uint64_t web_features,
                                            bool translucent);

std::expected<std::pair<std::shared_ptr<vk::Device>, std::shared_ptr<vk::Queue>>, std::string> request_device(
    const std::shared_ptr<vk::Instance>& instance, const vk::Adapter& adapter, std::uint64_t native_features,
    std::uint64_t web_features);

// "kelp-vk vulkan on <adapter name>".
std::string adapter_name(const vk::Device& device);

}  // namespace kelp::gpu
