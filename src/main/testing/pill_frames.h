#pragma once
// The pill's frames drawn the way its overlay draws them: the runtime the
// application declares for it, over a window hub, painted through the
// runtime's paint road and rendered offscreen by the renderer onto a clear
// background, one frame at a time on the test's own clock.

#include <memory>

#include "kelp/pixels/image_decode.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/runtime.h"
#include "main/controller/window_hub.h"

namespace talvo::main::testing {

class PillFrames {
 public:
  PillFrames(std::shared_ptr<controller::WindowHub> hub, float scale);
  ~PillFrames();
  PillFrames(const PillFrames&) = delete;
  PillFrames& operator=(const PillFrames&) = delete;

  // Runs the runtime's next frame `seconds` on and draws it.
  kelp::pixels::RgbaImage frame(double seconds);
  kelp::runtime::Runtime& runtime() { return *runtime_; }

 private:
  std::unique_ptr<kelp::runtime::Runtime> runtime_;
  std::unique_ptr<kelp::render::Renderer> renderer_;
  std::unique_ptr<kelp::render::FrameResources> resources_;
};

}  // namespace talvo::main::testing
