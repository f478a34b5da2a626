#include "kelp/tooling/headless.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/file_replacement.h"
#include "kelp/app/app.h"
#include "kelp/gpu/context.h"
#include "kelp/pixels/png_encode.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/frame_plan.h"

namespace kelp::tooling::headless {
namespace {

constexpr auto kFormat = gpu::vk::TextureFormat::Rgba8UnormSrgb;

// A supervising process may ask the run to wait before it starts (to attach
// a profiler): a whole decimal number of seconds, anything else is ignored.
void wait_if_asked() {
  const char* value = std::getenv("KELP_HEADLESS_WAIT");
  if (value == nullptr || *value == '\0') return;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600) return;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void list_scenes(const app::AppSpec& spec) {
  for (const app::Scene& s : spec.scenes) std::printf("%s\n", s.name.c_str());
  std::fflush(stdout);
}

// The outputs whose writers this build does not have end the run before
// anything is drawn, so no output is left half made.
void refuse_missing_outputs(const ToolingArgs& options) {
  const struct {
    bool asked;
    const char* name;
  } outputs[] = {
      {options.script.has_value(), "--script"}, {options.out.has_value(), "--out"},
      {options.video.has_value(), "--video"},   {options.strip.has_value(), "--strip"},
      {options.tree.has_value(), "--tree"},     {options.trace.has_value(), "--trace"},
      {options.first_pixels, "--first-pixels"},
  };
  for (const auto& o : outputs)
    if (o.asked) exit_with_message(std::string(o.name) + " in a headless run is not built yet");
}

struct FrameSize {
  float width = 0, height = 0;  // points
  float scale = 2;
};

FrameSize frame_size(const app::AppSpec& spec, const ToolingArgs& options) {
  const float w = options.size ? options.size->width : spec.geometry.width;
  const float h = options.size ? options.size->height : spec.geometry.height;
  return {.width = w, .height = h, .scale = options.scale_or_default()};
}

gpu::GpuContext gpu_or_exit() {
  auto context = gpu::init(gpu::shared(), nullptr, 0, 0, false);
  if (!context) exit_with_message(context.error());
  return std::move(*context);
}

gpu::vk::LoadClear clear_of(const runtime::Runtime& rt) {
  const kelp_motion::Color c = runtime::motion::window_clear_color({.nodes = rt.nodes,
                                                                    .playground_root = std::nullopt,
                                                                    .frameless = rt.description.transparent,
                                                                    .srgb_blend = false,
                                                                    .store = rt.motion->store});
  return gpu::vk::LoadClear{{c.r, c.g, c.b, c.a}};
}

// The window's GPU side: the renderer the runtime's paint prepares its frames
// for, and the target they are drawn into.
class OffscreenWindow {
 public:
  OffscreenWindow(runtime::Runtime& rt, const gpu::GpuContext& context)
      : rt_(rt), context_(context), renderer_(context, kFormat), resources_{.atlas = &rt.text_cx->atlas} {
    road().attach(renderer_, resources_);
  }
  ~OffscreenWindow() { road().detach(); }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  // Draws the frame the runtime just prepared; with `read`, returns its pixels.
  std::optional<pixels::RgbaImage> draw(bool read) {
    const runtime::paint::TargetSize size = road().prepared_size();
    if (size.width == 0 || size.height == 0) return std::nullopt;
    if (!target_ || target_->width != size.width || target_->height != size.height)
      target_ = renderer_.offscreen_target(size.width, size.height, kFormat);
    gpu::vk::CommandEncoder encoder(context_.device, "frame");
    renderer_.render(encoder, target_->view, clear_of(rt_));
    if (read) target_->encode_copy(encoder);
    if (!renderer_.submit(*context_.queue, std::move(encoder))) exit_with_message("the GPU refused a frame");
    if (!read) return std::nullopt;
    return pixels::RgbaImage{.width = size.width, .height = size.height, .pixels = target_->read_pixels(context_)};
  }

 private:
  runtime::paint::PaintRoad& road() { return dynamic_cast<runtime::paint::PaintRoad&>(*rt_.services.paint); }

  runtime::Runtime& rt_;
  const gpu::GpuContext& context_;
  render::Renderer renderer_;
  render::FrameResources resources_;
  std::optional<gpu::OffscreenTarget> target_;
};

void write_snapshot(const std::string& path, const pixels::RgbaImage& frame) {
  const auto png = pixels::encode_png(frame);
  if (!png) exit_with_message(path + ": " + png.error());
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  if (auto written = base::replace_file(path, bytes); !written) exit_with_message(path + ": " + written.error().message());
}

}  // namespace

void run(const app::AppSpec& spec, const ToolingArgs& options, bool /*straight_alpha: no pass for it yet*/) {
  wait_if_asked();
  if (options.list_scenes) return list_scenes(spec);
  refuse_missing_outputs(options);
  const auto planned = frame_plan(options);
  if (!planned) exit_with_message(planned.error());
  const FramePlan plan = *planned;
  const FrameSize size = frame_size(spec, options);
  const bool dark = options.theme != "light";
  std::unique_ptr<runtime::Runtime> rt = app::App::create_runtime(
      spec, app::App::build_state(spec, options.scene), dark, size.width, size.height, size.scale);
  const gpu::GpuContext context = gpu_or_exit();
  OffscreenWindow window(*rt, context);
  for (std::uint64_t i = 0; i <= plan.last_frame; ++i) {
    const double dt = i == 0 ? 0.0 : plan.dt;
    rt->frame(dt, dt);
    const bool snap = options.snap && i == plan.at_frame;
    const std::optional<pixels::RgbaImage> frame = window.draw(snap);
    if (snap && frame) write_snapshot(*options.snap, *frame);
  }
  context.device->poll(true);
}

void desktop_run() { exit_with_message("--desktop runs are not built yet"); }

}  // namespace kelp::tooling::headless
