#pragma once
// The keycap overlay of a scripted run: a runtime of its own, the size and
// scale of the recorded frames, whose view draws the captions and ripples
// of `OverlayState`, and the renderer that draws it over each frame.

#include <memory>
#include <string>

#include "kelp/el/overlay.h"
#include "kelp/gpu/context.h"
#include "kelp/gpu/vk/encoder.h"
#include "kelp/render/frame_resources.h"
#include "kelp/render/renderer.h"
#include "kelp/tooling/keycaps/captions.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::tooling::keycaps {

struct OverlaySetup {
  float width = 0, height = 0;  // points
  float scale = 2;
  std::string sans_family, mono_family;
};

class KeycapOverlay {
 public:
  // With --keys, --keys-theme and --pointer from `options`.
  KeycapOverlay(const ToolingArgs& options, const OverlaySetup& setup, const gpu::GpuContext& context,
                gpu::vk::TextureFormat format);
  ~KeycapOverlay();
  KeycapOverlay(const KeycapOverlay&) = delete;
  KeycapOverlay& operator=(const KeycapOverlay&) = delete;

  OverlayState& state() { return state_; }
  // Updates what the view shows at virtual time `t` (the theme `when_auto`
  // when the caps follow the application) and steps the overlay's runtime.
  void frame(el::overlay::CapTheme when_auto, double t);
  // Draws the last frame over `view`, keeping what is there.
  void encode(gpu::vk::CommandEncoder& encoder, const std::shared_ptr<gpu::vk::TextureView>& view);

 private:
  OverlayState state_;
  std::unique_ptr<runtime::Runtime> rt_;
  render::Renderer renderer_;
  render::FrameResources resources_;
  std::optional<double> last_t_;
};

// The view state the overlay's runtime draws for `shown`.
el::overlay::OverlayState view_state(const Shown& shown, el::overlay::Placement placement);
el::overlay::Placement placement_of(KeysCorner corner);

}  // namespace kelp::tooling::keycaps
