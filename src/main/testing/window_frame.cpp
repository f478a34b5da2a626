/*
 * Renders the main window's content into an offscreen image: a runtime is built from the
 * application's spec, optionally changed, run for two frames through a paint service attached to a
 * renderer, then drawn and read back.
 */
#include "main/testing/window_frame.h"

#include <gtest/gtest.h>

#include "kelp/app/app.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "main/modes/modes.h"
#include "main_window/views.h"

namespace talvo::main::testing {

kelp::pixels::RgbaImage window_frame(const std::function<void(main_window::MainWindow&)>& change) {
  const kelp::app::AppSpec spec = modes::talvo_app_spec();
  const auto rt = kelp::app::App::create_runtime(spec, spec.initial_state(), false, main_window::kMainWidth,
                                                 main_window::kMainHeight, 1);
  if (change) {
    change(rt->handler_states().get<main_window::MainWindow>());
    // The change went straight into the handler state, so the commit is requested by hand.
    rt->needs_commit = true;
  }
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  // A paint service of another type throws std::bad_cast here.
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt->services.paint);
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::render::FrameResources resources{.atlas = &rt->text_cx->atlas};
  road.attach(renderer, resources);
  rt->frame(0.0, 0.0);
  rt->frame(2.0, 2.0);
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0, 0, 0, 1}});
  // The copy is recorded after the drawing in the same encoder, and the pixels are read only after
  // the submit.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  kelp::pixels::RgbaImage frame{.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
  // renderer and resources are destroyed before rt, so the road is detached while both still
  // exist.
  road.detach();
  return frame;
}

}  // namespace talvo::main::testing
