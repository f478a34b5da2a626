// A 1280 x 800 window on a private X server with the GPU renderer on
// lavapipe: the time to draw and present one frame of a full window straight
// into the surface's image, as the windows draw, against drawing it into a
// render target copied into the image; and a whole frame of a window host,
// from a posted message that changes one row to the frame presented.
#include <benchmark/benchmark.h>

#include <chrono>
#include <expected>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/el/el.h"
#include "kelp/platform/event_loop.h"
#include "kelp/platform/vulkan_surface.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/acquire.h"
#include "kelp/windows/surface/gpu_choice.h"
#include "kelp/windows/surface/swapchain.h"
#include "kelp/windows/surface_stats.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace {

using namespace kelp;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWidth = 1280, kHeight = 800;

// Forty rows of text on alternating backgrounds fill the window.
el::El rows_view(el::StateRef) {
  el::El list = el::El::column().key("rows").padding(12).gap(2).background({1, 1, 1, 1});
  for (int i = 0; i < 40; ++i) {
    list = std::move(list).child(el::El::text("Row " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog")
                                     .key("r" + std::to_string(i))
                                     .color({0.05f, 0.1f, 0.3f, 1})
                                     .padding_x(8)
                                     .height(17)
                                     .background(i % 2 == 0 ? el::Color{0.92f, 0.95f, 1.0f, 1} : el::Color{1, 1, 1, 1}));
  }
  return list;
}

// One window with its swapchain, renderer and painted runtime.
struct FullWindow {
  talvo::fixtures::Xvfb xvfb;
  std::unique_ptr<platform::EventLoop> loop;
  std::shared_ptr<platform::PlatformWindow> window;
  std::unique_ptr<windows::surface::Swapchain> swapchain;
  std::unique_ptr<render::Renderer> renderer;
  std::unique_ptr<runtime::Runtime> rt;
  std::unique_ptr<render::FrameResources> resources;
  std::optional<gpu::OffscreenTarget> target;
  windows::SurfaceStats stats{"bench", std::make_shared<windows::SurfaceShared>(), Clock::now()};
  std::string failure;

  FullWindow() { failure = open(); }

  // Starts the server and makes the window and what draws it; why it could not, or "".
  std::string open() {
    if (std::string failed = xvfb.start(); !failed.empty()) return failed;
    auto made_loop = platform::create_event_loop();
    if (!made_loop) return made_loop.error().full();
    loop = std::move(*made_loop);
    auto made = platform::window::create_platform_window(
        *loop, {.title = "bench", .inner_size = platform::PhysicalSize{kWidth, kHeight}});
    if (!made) return made.error().full();
    window = *made;
    // The device a window's host would choose, without validation.
    std::expected<windows::surface::ChosenGpu, std::string> chosen = windows::surface::choose_gpu(
        std::nullopt, nullptr, window, false, windows::surface::GpuOrder::parked_first);
    if (!chosen) return chosen.error();
    const gpu::GpuContext gpu = chosen->context;
    swapchain = std::make_unique<windows::surface::Swapchain>(gpu, std::move(chosen->surface));
    const std::optional<windows::surface::Offer> offer = swapchain->offer();
    std::optional<windows::surface::Configuration> config;
    if (offer) config = windows::surface::configuration_for(*offer, kWidth, kHeight, false);
    const std::optional<gpu::vk::TextureFormat> format = config ? windows::surface::render_format(*config) : std::nullopt;
    if (!format) return "the surface offers no format to draw in";
    swapchain->set_configuration(*config);
    if (auto configured = swapchain->configure(); !configured) return configured.error().message();
    if (!swapchain->draws_directly()) return "the surface's images cannot be drawn into";
    renderer = std::make_unique<render::Renderer>(gpu, *format);
    target = renderer->offscreen_target(kWidth, kHeight, *format);
    rt = windows::testing::recording_runtime({static_cast<float>(kWidth), static_cast<float>(kHeight)}, 1.0f,
                                             std::make_shared<std::vector<runtime::EventKind>>(), rows_view);
    resources = std::make_unique<render::FrameResources>(render::FrameResources{.atlas = &rt->text_cx->atlas});
    dynamic_cast<runtime::paint::PaintRoad&>(*rt->services.paint).attach(*renderer, *resources);
    rt->frame(0.0, 0.0);
    return "";
  }

  // One frame: acquired, drawn, presented; false when any step failed.
  bool frame(bool through_copy) {
    windows::surface::Acquired acquired = windows::surface::acquire_frame(*swapchain, 1, stats);
    auto* texture = std::get_if<std::unique_ptr<windows::surface::FrameTexture>>(&acquired);
    if (texture == nullptr) return false;
    auto& image = static_cast<windows::surface::SwapchainTexture&>(**texture);
    const gpu::GpuContext& gpu = swapchain->context();
    const std::shared_ptr<gpu::vk::TextureView> into = through_copy ? target->view : swapchain->begin_direct(image);
    if (!into) return false;
    gpu::vk::CommandEncoder encoder(gpu.device, "frame");
    renderer->render_to_view(encoder, into, {1, 1, 1, 1});
    if (!renderer->submit(*gpu.queue, std::move(encoder))) return false;
    return through_copy ? swapchain->present(image, target->texture) : swapchain->present_direct(image);
  }
};

FullWindow& full_window() {
  static FullWindow w;
  if (!w.failure.empty()) std::fprintf(stderr, "window_frame_bench: %s\n", w.failure.c_str());
  return w;
}

// Arg 0: drawn into the surface's image; 1: drawn into a target and copied there.
void BM_FullWindowFrame(benchmark::State& state) {
  FullWindow& w = full_window();
  if (!w.failure.empty()) {
    state.SkipWithError(w.failure.c_str());
    return;
  }
  const bool through_copy = state.range(0) == 1;
  const std::uint64_t copies = w.swapchain->copies();
  for (auto _ : state) {
    if (!w.frame(through_copy)) {
      state.SkipWithError("a frame could not be drawn or presented");
      return;
    }
  }
  state.counters["copies_per_frame"] =
      static_cast<double>(w.swapchain->copies() - copies) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullWindowFrame)->Arg(0)->Arg(1)->ArgName("through_copy")->Unit(benchmark::kMillisecond);

// The rows again, the first showing how many messages the window ran.
el::El counted_rows_view(el::StateRef state) {
  const std::size_t count = state.as<windows::testing::TestState>().heard.size();
  el::El list = el::El::column().key("rows").padding(12).gap(2).background({1, 1, 1, 1});
  for (int i = 0; i < 40; ++i) {
    const std::string text = i == 0 ? "Messages: " + std::to_string(count)
                                    : "Row " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog";
    list = std::move(list).child(el::El::text(text)
                                     .key("r" + std::to_string(i))
                                     .color({0.05f, 0.1f, 0.3f, 1})
                                     .padding_x(8)
                                     .height(17)
                                     .background(i % 2 == 0 ? el::Color{0.92f, 0.95f, 1.0f, 1} : el::Color{1, 1, 1, 1}));
  }
  return list;
}

// A window host's frame as the main window runs one: the message posted to
// the application, the pump that runs it, the runtime's frame, the GPU's
// prepare, encode and present, until the host has presented it and rests.
void BM_HostWindowFrame(benchmark::State& state) {
  windows::testing::WindowRun run(
      {.key = "main", .title = "bench", .size = {static_cast<float>(kWidth), static_cast<float>(kHeight)}},
      counted_rows_view);
  if (!run.failure().empty() ||
      !run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); })) {
    state.SkipWithError(run.failure().empty() ? "the window never launched" : run.failure().c_str());
    return;
  }
  for (auto _ : state) {
    const std::uint64_t before = run.host()->presented_frames();
    run.app().send([](const el::HandlerStates& states, runtime::Tx&) {
      states.primary.as<windows::testing::TestState>().heard.emplace_back("one more");
      return true;
    });
    if (!run.until([&] { return run.host()->presented_frames() > before && run.host()->idle(); })) {
      state.SkipWithError("the frame was never presented");
      return;
    }
  }
}
BENCHMARK(BM_HostWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
