#pragma once
// The GPU context a host's new surface draws with, shared by window and overlay hosts:
// the host's own context when its adapter can present to the surface; else the parked
// bundle of a closed overlay, whose renderer comes along, when its adapter can present
// there, or a new device on that bundle's instance; else a new device on the process's
// instance. A context that is not the host's own is fresh: whatever the host made on its
// old device (renderer, targets) must go, unless the parked renderer replaces it.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/gpu/context.h"
#include "kelp/platform/vulkan_surface.h"
#include "kelp/render/renderer.h"

namespace kelp::windows::surface {

inline constexpr std::string_view kCannotPresent = "the GPU adapter can't present to this window";

struct ChosenGpu {
  gpu::GpuContext context;
  std::unique_ptr<platform::VulkanSurface> surface;  // made on the context's instance
  std::unique_ptr<render::Renderer> parked_renderer;
  bool fresh = false;
};

// `translucent` asks the adapter choice of a new device for one that can composite the
// surface with transparency. The failure: the surface's own text when it could not be
// made, else `kCannotPresent`.
std::expected<ChosenGpu, std::string> choose_gpu(const std::optional<gpu::GpuContext>& own,
                                                 const std::shared_ptr<platform::PlatformWindow>& window,
                                                 bool translucent);

}  // namespace kelp::windows::surface
