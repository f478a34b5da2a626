// The colour a window's frames clear to, and the one a new platform window
// shows before its first frame.

#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/window/host.h"
#include "kelp_motion/color.h"

namespace kelp::windows {

namespace {

std::uint8_t srgb_byte(float linear) {
  const float encoded = kelp_motion::color::encode_srgb(std::fmin(std::fmax(linear, 0.0f), 1.0f));
  return static_cast<std::uint8_t>(std::lround(encoded * 255.0f));
}

}  // namespace

std::optional<platform::Rgb8> WindowHost::clear_background() {
  // The first commit comes before the window is made, so that the window
  // shows the colour its frames clear to from the moment it is mapped rather
  // than black while the GPU and the first frame are prepared.
  if (runtime_->nodes.empty()) {
    runtime_->frame(0.0, 0.0);
    requests_.drain(*runtime_);
  }
  if (runtime_->nodes.empty()) return std::nullopt;
  const kelp_motion::Color c = runtime::motion::window_clear_color({.nodes = runtime_->nodes,
                                                                    .playground_root = std::nullopt,
                                                                    .frameless = runtime_->description.transparent,
                                                                    .srgb_blend = false,
                                                                    .store = runtime_->motion->store});
  return platform::Rgb8{.r = srgb_byte(c.r), .g = srgb_byte(c.g), .b = srgb_byte(c.b)};
}

std::array<float, 4> WindowHost::frame_clear_color() const {
  // The root's fill, or its running fill motion; clear for a frameless
  // window. A target the shaders encode themselves gets encoded values.
  const kelp_motion::Color c = runtime::motion::window_clear_color(
      {.nodes = runtime_->nodes,
       .playground_root = std::nullopt,
       .frameless = runtime_->description.transparent,
       .srgb_blend = renderer_ && renderer_->srgb_encode(),
       .store = runtime_->motion->store});
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

}  // namespace kelp::windows
