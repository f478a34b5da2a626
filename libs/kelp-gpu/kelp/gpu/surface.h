#pragma once
// What adapter choice asks of a platform surface (the window and overlay hosts
// implement it over their Vulkan surface).

#include <vector>

#include "kelp/gpu/vk/instance.h"

namespace kelp::gpu {

enum class AlphaMode { Opaque, PreMultiplied, PostMultiplied, Inherit };

class Surface {
 public:
  virtual ~Surface() = default;
  virtual bool can_present(const vk::Adapter& adapter) const = 0;
  // The composite alpha modes the surface offers with `adapter`.
  virtual std::vector<AlphaMode> alpha_modes(const vk::Adapter& adapter) const = 0;
};

}  // namespace kelp::gpu
