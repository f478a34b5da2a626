#pragma once
// Obtaining the surface's next frame texture before a draw, with a retry
// budget: an outdated or lost surface is reconfigured and asked again.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "base/error.h"
#include "kelp/windows/pacing.h"
#include "kelp/windows/surface_stats.h"

namespace kelp::windows::surface {

// A texture handed out by the GPU layer, to be drawn and presented.
class FrameTexture {
 public:
  virtual ~FrameTexture() = default;
};

// What the GPU layer answers instead of a texture.
enum class TextureStatus { occluded, timeout, validation, outdated, lost };

// The surface's configuration as the refusal line describes it.
struct ConfigDescription {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string format;
  std::string present_mode;
  std::string alpha_mode;
};

// The GPU surface as acquisition sees it.
class FrameSurface {
 public:
  virtual ~FrameSurface() = default;
  // A normal or suboptimal texture, or why there is none.
  virtual std::variant<std::unique_ptr<FrameTexture>, TextureStatus> current_texture() = 0;
  // Reconfigures with the host's current configuration.
  virtual std::expected<void, base::Error> configure() = 0;
  virtual ConfigDescription configuration() const = 0;
};

using Acquired = std::variant<std::unique_ptr<FrameTexture>, pacing::NoFrame>;

pacing::NoFrame mode_of(TextureStatus status);

// Counts each failure in `stats` and reports at `now()`; prints one line per
// refused configuration.
Acquired acquire_frame(FrameSurface& surface, int retries, SurfaceStats& stats,
                       const std::function<Instant()>& now = [] { return std::chrono::steady_clock::now(); });

}  // namespace kelp::windows::surface
