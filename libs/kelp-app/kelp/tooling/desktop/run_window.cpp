#include "kelp/tooling/desktop/run_window.h"

#include <cmath>
#include <cstdio>

#include "kelp/app/app.h"
#include "kelp/commit/flat_node.h"
#include "kelp/popup/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/tooling/desktop/placed_line.h"
#include "kelp/tooling/element_box.h"
#include "kelp/tooling/pending_updates.h"
#include "kelp/tooling/window_paint_road.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::desktop {
namespace {

using tooling::clear_of;
using tooling::road_of;

// A window's corners on the desktop, points; a transparent window draws its
// own shape and keeps square corners.
constexpr float kCornerRadius = 10;

}  // namespace

RunWindow::RunWindow(std::string key, app::AppSpec spec, bool dark, float scale, const gpu::GpuContext& context,
                     gpu::vk::TextureFormat format)
    : key_(std::move(key)),
      spec_(std::move(spec)),
      rt_(app::App::create_runtime(spec_, app::App::build_state(spec_, std::nullopt), dark, spec_.geometry.width,
                                   spec_.geometry.height, scale)),
      context_(context),
      renderer_(context, format),
      resources_{.atlas = &rt_->text_cx->atlas},
      format_(format),
      frame_{.width = spec_.geometry.width, .height = spec_.geometry.height} {
  if (spec_.on_runtime) spec_.on_runtime(*rt_);
  windows::glue::connect_scroll_states(*rt_);
  road_of(*rt_).attach(renderer_, resources_);
  input_.emplace(std::vector<tooling::script::ScriptEvent>{}, *rt_);
}

RunWindow::~RunWindow() { road_of(*rt_).detach(); }

void RunWindow::set_focused(bool focused) { windows::glue::set_window_focus(*rt_, focused); }

void RunWindow::request_placement(displays::Placement request) { placement_ = std::move(request); }

RaiseFocus RunWindow::take_requests(const displays::DisplayLayout& layout, double t) {
  if (!placement_) return {};
  const displays::Placement request = *std::exchange(placement_, std::nullopt);
  place(layout, request, t);
  return {};
}

void RunWindow::place(const displays::DisplayLayout& layout, const displays::Placement& request, double t) {
  const displays::Placed placed =
      displays::place(layout, request, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
  const std::string line = window::placed_line(key_, placed, t);
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  display_ = placed.display;
  frame_ = {.x = placed.x, .y = placed.y, .width = placed.width, .height = placed.height};
  if (rt_->viewport[0] != placed.width || rt_->viewport[1] != placed.height)
    windows::glue::resize(*rt_, placed.width, placed.height, rt_->scale);
  // The window's position as a host reports it: the content origin, device pixels.
  const std::array<std::int32_t, 2> origin{static_cast<std::int32_t>(std::lround(placed.x * rt_->scale)),
                                           static_cast<std::int32_t>(std::lround(placed.y * rt_->scale))};
  if (rt_->input.device_origin != origin) rt_->input.device_origin = origin;
}

std::optional<std::string> RunWindow::deliver_event(const tooling::script::ScriptEvent& event, el::Point at) {
  auto delivered = input_->deliver_at(*rt_, event, at);
  if (!delivered) return delivered.error();
  return std::nullopt;
}

void RunWindow::pointer_left() { pointer::leave(*rt_); }

std::optional<el::Point> RunWindow::pointer_position() const {
  if (!rt_->input.pointer.inside) return std::nullopt;
  return rt_->input.pointer.pos;
}

std::optional<el::Point> RunWindow::element_point(std::string_view key) const {
  const std::optional<el::Rect> box = tooling::element_box(*rt_, key);
  if (!box) return std::nullopt;
  return tooling::centre_of(*box);
}

bool RunWindow::step(double dt) {
  tooling::headless::run_pending_updates(*rt_, spec_.handle);
  // All advance, as in a headless run: the clock moves one interval a frame.
  const bool animating = rt_->frame(dt, 0.0);
  popup::pump(*rt_);
  tooling::headless::run_pending_updates(*rt_, spec_.handle);
  return animating;
}

bool RunWindow::needs_frame() const { return windows::glue::pending_work(*rt_); }

std::optional<bool> RunWindow::is_dark() const { return rt_->frame_root_is_dark(); }

std::expected<std::optional<composite::WindowDraw>, std::string> RunWindow::draw(std::uint64_t id) {
  const runtime::paint::TargetSize size = road_of(*rt_).prepared_size();
  if (size.width == 0 || size.height == 0) return std::optional<composite::WindowDraw>{};
  if (!texture_ || texture_->width() != size.width || texture_->height() != size.height) {
    texture_ = std::make_shared<gpu::vk::Texture>(
        context_.device,
        gpu::vk::TextureDesc{.label = "desktop window",
                             .width = size.width,
                             .height = size.height,
                             .format = format_,
                             .usage = gpu::vk::texture_usage::RENDER_ATTACHMENT |
                                      gpu::vk::texture_usage::TEXTURE_BINDING});
    view_ = std::make_shared<gpu::vk::TextureView>(texture_);
  }
  gpu::vk::CommandEncoder encoder(context_.device, "desktop window");
  renderer_.render(encoder, view_, clear_of(*rt_));
  if (!renderer_.submit(*context_.queue, std::move(encoder))) return std::unexpected("the GPU refused a frame");
  return composite::WindowDraw{.id = id,
                               .texture = texture_,
                               .view = view_,
                               .pw = size.width,
                               .ph = size.height,
                               .corner_radius = rt_->description.transparent ? 0 : kCornerRadius,
                               .casts_shadow = !rt_->description.transparent};
}

}  // namespace kelp::desktop
