// A snapshot of the real application's window taken by `talvo --snap`: the
// headless run draws the same pixels as the window's own road draws for the
// same state once its motion has settled.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/app/app.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "main/modes/modes.h"
#include "main/testing/run_talvo.h"
#include "main_window/views.h"

namespace talvo::main {
namespace {

// The window's state drawn through the runtime's paint road and the
// renderer, after its motion had two seconds to settle.
kelp::pixels::RgbaImage window_frame() {
  const kelp::app::AppSpec spec = modes::talvo_app_spec();
  const auto rt = kelp::app::App::create_runtime(spec, spec.initial_state(), false, main_window::kMainWidth,
                                                 main_window::kMainHeight, 1);
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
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
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  kelp::pixels::RgbaImage frame{.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
  road.detach();
  return frame;
}

TEST(SnapshotMode, TheSnapshotHoldsThePixelsTheWindowDraws) {
  const base::testing::TempDir dir("talvo-snap");
  const testing::ProcessResult made =
      testing::run_talvo({"--snap", "main.png", "--scale", "1", "--at", "2", "--theme", "light"}, {}, dir.path());
  ASSERT_EQ(made.status, 0) << made.err;
  std::ifstream in(dir.path() / "main.png", std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto snap = kelp::pixels::decode(bytes, 1u << 14);
  ASSERT_TRUE(snap) << snap.error();
  const kelp::pixels::RgbaImage window = window_frame();
  ASSERT_EQ(snap->width, window.width);
  ASSERT_EQ(snap->height, window.height);
  ASSERT_EQ(snap->pixels.size(), window.pixels.size());
  std::size_t off = 0;
  int worst = 0;
  for (std::size_t i = 0; i < window.pixels.size(); ++i) {
    const int d = std::abs(int{snap->pixels[i]} - int{window.pixels[i]});
    worst = std::max(worst, d);
    off += d > 2 ? 1 : 0;
  }
  EXPECT_EQ(off, 0u) << "largest difference " << worst << "/255";
}

}  // namespace
}  // namespace talvo::main
