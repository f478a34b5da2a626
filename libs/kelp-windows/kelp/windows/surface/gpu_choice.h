#pragma once
// The GPU context a host's new surface draws with, shared by window and overlay hosts:
// the host's own context when its adapter can present to the surface; else the process's
// shared context (the one another host drew with last, or the one the program's start
// made ahead) while something still holds it, so the main window and the overlays draw
// with one device; else the parked bundle of a closed
// overlay, whose renderer comes along, when its adapter can present there, or a new
// device on that bundle's instance; else a new device on the process's instance. A
// context that is not the host's own is fresh: whatever the host made on its old device
// (renderer, targets) must go, unless the parked renderer replaces it.

#include <cstdint>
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

// A host's hold on the context it draws with: the process's shared context is the last
// one a host got from the parking slot or made; a host that holds the only share of its
// context is its sole user.
using GpuShare = gpu::SharedContext;

// Where a chosen context came from.
enum class GpuSource : std::uint8_t { own, shared, parked, made };

// The order the candidates after the host's own are tried in: a window looks at the parked
// bundle before the shared context, an overlay at the shared context first.
enum class GpuOrder : std::uint8_t { parked_first, shared_first };

struct ChosenGpu {
  gpu::GpuContext context;
  GpuShare share;
  std::unique_ptr<platform::VulkanSurface> surface;  // made on the context's instance
  std::unique_ptr<render::Renderer> parked_renderer;
  GpuSource source = GpuSource::own;

  bool fresh() const { return source != GpuSource::own; }
};

// `own` is the host's context with its share. `translucent` asks the adapter choice of a
// new device for one that can composite the surface with transparency. The failure: the
// surface's own text when it could not be made, else `kCannotPresent`.
std::expected<ChosenGpu, std::string> choose_gpu(const std::optional<gpu::GpuContext>& own, const GpuShare& own_share,
                                                 const std::shared_ptr<platform::PlatformWindow>& window,
                                                 bool translucent, GpuOrder order);

}  // namespace kelp::windows::surface
