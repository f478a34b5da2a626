// Headless runs of a realistic window (the widget kit's gallery, every
// control in every state) at device scale 2 on the software Vulkan device:
// frames per second with no capture, with every frame dumped as a PNG, and
// with every frame streamed into ffmpeg as H.264; and a 1280 x 800 video
// taken apart by step. A whole run is one iteration; the counter is frames
// per wall-clock second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/tooling/headless.h"
#include "kelp_kit/gallery/gallery.h"

namespace {

constexpr std::uint64_t kHeadlessFrames = 30;

struct GalleryRunState {};

kelp::app::AppSpec gallery_app() {
  return {.title = "Gallery",
          .view = [](kelp::el::StateRef) {
            static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
            return kelp_kit::gallery_view(theme);
          },
          .initial_state = [] { return kelp::runtime::app_state(GalleryRunState{}); },
          .geometry = {.width = kelp_kit::GALLERY_WIDTH, .height = kelp_kit::GALLERY_HEIGHT}};
}

enum class Capture : std::int64_t { none, out, video };

void BM_HeadlessGalleryRun(benchmark::State& state) {
  const auto capture = static_cast<Capture>(state.range(0));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelp-headless-bench";
  std::filesystem::remove_all(dir);
  const kelp::app::AppSpec app = gallery_app();
  kelp::tooling::ToolingArgs options;
  options.frames = kHeadlessFrames;
  options.scale = 2;
  if (capture == Capture::out) options.out = (dir / "frames").string();
  if (capture == Capture::video) options.video = (dir / "gallery.mp4").string();
  for (auto _ : state) kelp::tooling::headless::run(app, options, false);
  std::filesystem::remove_all(dir);
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(kHeadlessFrames * state.iterations()),
                                                      benchmark::Counter::kIsRate);
  state.counters["width_px"] = kelp_kit::GALLERY_WIDTH * 2;
  state.counters["height_px"] = kelp_kit::GALLERY_HEIGHT * 2;
}
BENCHMARK(BM_HeadlessGalleryRun)
    ->ArgName("capture")
    ->Arg(static_cast<std::int64_t>(Capture::none))
    ->Arg(static_cast<std::int64_t>(Capture::out))
    ->Arg(static_cast<std::int64_t>(Capture::video))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// A video of a 1280 x 800 scene at 60 frames a second, device scale 1: the
// same run drawing only, drawing and reading every frame back (a strip of
// one-pixel tiles keeps the readback and drops the pixels), and drawing,
// reading back and streaming every frame into ffmpeg as H.264. The three
// apart show where a video's time goes: realtime_x above 1 is faster than
// the video plays.
constexpr std::uint64_t kVideoFrames = 120;
constexpr float kVideoWidth = 1280, kVideoHeight = 800;

enum class VideoStep : std::int64_t { render, readback, encode };

void BM_HeadlessVideo1280x800(benchmark::State& state) {
  const auto step = static_cast<VideoStep>(state.range(0));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "kelp-headless-video-bench";
  std::filesystem::remove_all(dir);
  const kelp::app::AppSpec app = gallery_app();
  kelp::tooling::ToolingArgs options;
  options.frames = kVideoFrames;
  options.fps = 60;
  options.scale = 1;
  options.size = kelp::tooling::Size{.width = kVideoWidth, .height = kVideoHeight};
  if (step == VideoStep::readback) {
    options.strip = (dir / "strip.png").string();
    options.crop_rects = {{.x = 0, .y = 0, .width = 1, .height = 1}};
    options.cols = kVideoFrames;
  }
  if (step == VideoStep::encode) options.video = (dir / "scene.mp4").string();
  for (auto _ : state) kelp::tooling::headless::run(app, options, false);
  std::filesystem::remove_all(dir);
  const double frames = static_cast<double>(kVideoFrames * state.iterations());
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["realtime_x"] = benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessVideo1280x800)
    ->ArgName("step")
    ->Arg(static_cast<std::int64_t>(VideoStep::render))
    ->Arg(static_cast<std::int64_t>(VideoStep::readback))
    ->Arg(static_cast<std::int64_t>(VideoStep::encode))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
