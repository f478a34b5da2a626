/*
 * Draws the pill's frames without a window: each step runs the runtime, renders what it painted
 * into an offscreen target and reads the pixels back. The paint road stays attached to the
 * renderer and resources for the object's whole life.
 */
#include "main/testing/pill_frames.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/text/text_cx.h"
#include "main/app/app_windows.h"
#include "pill/pill.h"

namespace talvo::main::testing {

namespace {

// Throws std::bad_cast if the paint service is of another type.
kelp::runtime::paint::PaintRoad& road_of(kelp::runtime::Runtime& rt) {
  return dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt.services.paint);
}

}  // namespace

// The resources point into the runtime's text atlas, so the runtime is declared first and
// destroyed last.
PillFrames::PillFrames(std::shared_ptr<controller::WindowHub> hub, float scale)
    : runtime_(pill_runtime(std::move(hub), pill::kPillWidth, pill::kPillHeight, scale)),
      renderer_(std::make_unique<kelp::render::Renderer>(kelp::gpu::testing::context(),
                                                         kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb)),
      resources_(std::make_unique<kelp::render::FrameResources>(
          kelp::render::FrameResources{.atlas = &runtime_->text_cx->atlas})) {
  road_of(*runtime_).attach(*renderer_, *resources_);
}

// Members are destroyed after this body, so the road is detached while the renderer and resources
// still exist.
PillFrames::~PillFrames() { road_of(*runtime_).detach(); }

kelp::pixels::RgbaImage PillFrames::frame(double seconds) {
  // The whole step is the frame's own: no paint lead on top of it.
  runtime_->frame(seconds, 0.0);
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  const kelp::runtime::paint::TargetSize size = road_of(*runtime_).prepared_size();
  const kelp::gpu::OffscreenTarget target =
      renderer_->offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "pill frame");
  renderer_->render(encoder, target.view, kelp::gpu::vk::LoadClear{{0, 0, 0, 0}});
  // Recorded after the draw in the same encoder, so the copy holds the finished frame.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer_->submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

}  // namespace talvo::main::testing
