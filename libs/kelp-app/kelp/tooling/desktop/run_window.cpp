#include "kelp/tooling/desktop/run_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "kelp/app/app.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/popup/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/motion/clear_color.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/text/text_cx.h"
#include "kelp/tooling/desktop/placed_line.h"
#include "kelp/tooling/desktop/placement_request.h"
#include "kelp/input/links/target_point.h"
#include "kelp/tooling/window_resize_run.h"
#include "kelp/tooling/pending_updates.h"
#include "kelp/tooling/window_paint_road.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::desktop {
namespace {

using tooling::clear_of;
using tooling::road_of;

// A window's corners on the desktop when it declares none, points; a
// transparent window draws its own shape and keeps square corners.
constexpr float kCornerRadius = 10;

float corner_radius_of(const app::WindowGeometry& geometry, bool transparent) {
  return geometry.corner_radius.value_or(transparent ? 0 : kCornerRadius);
}

// The options the application gives its window when it opens on a display.
windows::WindowSpec declared_options(const app::AppSpec& spec, const std::string& key) {
  windows::WindowSpec declared{.key = key, .title = spec.title};
  declared.text_render_mode = spec.text_render_mode;
  declared.on_activate = spec.reopen;
  if (spec.platform_window) spec.platform_window(declared);
  return declared;
}

}  // namespace

RunWindow::RunWindow(std::string key, app::AppSpec spec, bool dark, float scale, const gpu::GpuContext& context,
                     gpu::vk::TextureFormat format, const std::optional<std::string>& scene)
    : key_(std::move(key)),
      spec_(std::move(spec)),
      declared_(declared_options(spec_, key_)),
      rt_(app::App::create_runtime(spec_, app::App::build_state(spec_, scene), dark, spec_.geometry.width,
                                   spec_.geometry.height, scale)),
      context_(context),
      renderer_(context, format),
      resources_{.atlas = &rt_->text_cx->atlas},
      format_(format),
      frame_{.width = spec_.geometry.width, .height = spec_.geometry.height} {
  if (spec_.on_runtime) spec_.on_runtime(*rt_);
  // The text rendering mode as the window's options give it, as its host would write it.
  rt_->text_render_mode = declared_.text_render_mode.value_or(runtime::kDefaultTextRenderMode);
  road_of(*rt_).attach(renderer_, resources_);
  input_.emplace(std::vector<tooling::script::ScriptEvent>{}, *rt_);
  // A window declared hidden waits for the application to show it.
  shown_ = declared_.visible;
  rt_->set_active(shown_);
  spec_.handle.shared().set_main_visible(shown_);
}

RunWindow::~RunWindow() { road_of(*rt_).detach(); }

void RunWindow::set_focused(bool focused) { windows::glue::set_window_focus(*rt_, focused); }

void RunWindow::request_placement(displays::Placement request) { placement_ = std::move(request); }

RaiseFocus RunWindow::take_requests(const displays::DisplayLayout& layout, double t) {
  step_resize(layout, t);
  if (placement_) place(layout, *std::exchange(placement_, std::nullopt), t);
  RaiseFocus result;
  const windows::AppRequests asked = spec_.handle.shared().take_window_requests();
  if (asked.size) resize_to(*asked.size);
  take_resize(layout, t);
  // A placement the application asks for keeps the window on its display.
  if (asked.placement)
    place(layout, displays::on_display(displays::display_of_window(layout, rt_->input.device_origin), *asked.placement),
          t);
  if (asked.activation) result = command({.kind = windows::WindowCommand::Kind::show_and_activate});
  // A focus request of a hidden window asks for nothing.
  if (asked.focus && visible()) result = {.raise = true, .focus = true};
  if (std::exchange(rt_->window_operations.close, runtime::CloseRequest::none) != runtime::CloseRequest::none)
    close();
  return result;
}

bool RunWindow::wants_another_pass() const {
  return placement_.has_value() || rt_->window_operations.close != runtime::CloseRequest::none;
}

RaiseFocus RunWindow::command(windows::WindowCommand command) {
  using Kind = windows::WindowCommand::Kind;
  switch (command.kind) {
    case Kind::show_and_activate:
    case Kind::show:
      // The activation token has no use without a display server.
      if (closed_) return {};
      if (!shown_) show();
      return {.raise = true, .focus = command.kind == Kind::show_and_activate || !declared_.opens_without_focus};
    case Kind::hide:
      if (shown_) hide();
      return {};
    case Kind::close:
      close();
      return {};
  }
  return {};
}

void RunWindow::show() {
  shown_ = true;
  // A window that shows without the focus paints at once all the same.
  if (declared_.opens_without_focus) rt_->needs_commit = true;
  rt_->set_active(true);
  spec_.handle.shared().set_main_visible(true);
}

void RunWindow::hide() {
  close_popups();
  input::file_dialog::pump(*rt_);
  pointer::cancel(*rt_);
  shown_ = false;
  hidden_stamp_ = windows::next_hidden_stamp();
  rt_->set_active(false);
  spec_.handle.shared().set_main_visible(false);
}

void RunWindow::close() {
  if (!shown_ && declared_.hide_on_close) return;
  if (declared_.on_close) {
    windows::AppShared& app = spec_.handle.shared();
    app.begin_close();
    runtime::Tx tx;
    declared_.on_close({.primary = rt_->state_ref(), .secondary = std::nullopt}, tx);
    const bool kept_open = app.close_cancelled();
    apply_tx(std::move(tx));
    // The application cancelled the close: the window stays, showing what its hook changed.
    if (kept_open) {
      rt_->needs_commit = true;
      return;
    }
  }
  if (shown_) hide();
  if (declared_.hide_on_close) return;
  close_popups();
  input::file_dialog::pump(*rt_);
  closed_ = true;
}

void RunWindow::close_popups() { popups_.window_gone(*rt_); }

void RunWindow::apply_tx(runtime::Tx tx) {
  rt_->services.input->effects_apply(*rt_, tx);
  rt_->pending_tx.append(std::move(tx));
  rt_->needs_commit = true;
}

RunWindow::ReopenState RunWindow::reopen_state() const {
  return {.reopenable = !closed_ && !declared_.exclude_from_activation,
          .shown = shown_,
          .last_hidden = hidden_stamp_,
          .fallback = declared_.keep_alive};
}

bool RunWindow::reopen(bool any_open) {
  if (!declared_.on_activate || closed_) return false;
  runtime::Tx tx;
  const bool handled = declared_.on_activate({.primary = rt_->state_ref(), .secondary = std::nullopt}, any_open, tx);
  apply_tx(std::move(tx));
  return handled;
}

void RunWindow::place(const displays::DisplayLayout& layout, const displays::Placement& request, double t) {
  const displays::Placed placed =
      displays::place(layout, request, static_cast<float>(frame_.width), static_cast<float>(frame_.height));
  const std::string line = window::placed_line(key_, placed, t);
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  display_ = placed.display;
  frame_ = {.x = placed.x, .y = placed.y, .width = placed.width, .height = placed.height};
  // The window manager sized the window: its own resize, as a user's is.
  if (rt_->viewport[0] != placed.width || rt_->viewport[1] != placed.height)
    windows::glue::resize_by_user(*rt_, placed.width, placed.height, rt_->scale, false);
  // The window's position as a host reports it: the content origin in device
  // pixels of the display it went to.
  const displays::DevicePoint at = displays::to_device(displays::with_id(layout, placed.display), {placed.x, placed.y});
  const std::array<std::int32_t, 2> origin{at.x, at.y};
  if (rt_->input.device_origin != origin) rt_->input.device_origin = origin;
  report_origin();
}

void RunWindow::report_origin() {
  // What that asks for is queued for the window's next frame, which its pending work brings.
  static_cast<void>(rt_->services.reads->set_window_origin(*rt_, frame_.x, frame_.y));
}

void RunWindow::resize_to(windows::InnerSize asked) {
  // Held to the window's limits as a platform window's request is.
  const windows::Points size = windows::size_within_limits(
      declared_, {static_cast<float>(asked.width), static_cast<float>(asked.height)});
  if (rt_->viewport[0] == size.width && rt_->viewport[1] == size.height) return;
  frame_.width = size.width;
  frame_.height = size.height;
  windows::glue::resize(*rt_, size.width, size.height, rt_->scale);
}

void RunWindow::take_resize(const displays::DisplayLayout& layout, double t) {
  const std::optional<commit::apply::ResizeRequest> asked = runtime::take_window_resize(*rt_);
  if (!asked) return;
  const windows::Points size = windows::size_within_limits(declared_, {asked->width, asked->height});
  const displays::VirtualDisplay& on = displays::display_of_window(layout, rt_->input.device_origin);
  const auto f = [](double v) { return static_cast<float>(v); };
  const kelp_motion::Lanes4 now{f(frame_.x), f(frame_.y), f(frame_.width), f(frame_.height)};
  resize_motion_.start(*asked, now, tooling::headless::held_on(on, now, size.width, size.height), t);
  // A change without a spring is made at once.
  step_resize(layout, t);
}

void RunWindow::step_resize(const displays::DisplayLayout& layout, double t) {
  const std::optional<kelp_motion::Lanes4> at = resize_motion_.frame_at(t);
  if (!at) return;
  const float width = std::max((*at)[2], 1.0f);
  const float height = std::max((*at)[3], 1.0f);
  frame_ = {.x = (*at)[0], .y = (*at)[1], .width = width, .height = height};
  if (rt_->viewport[0] != width || rt_->viewport[1] != height) {
    windows::glue::resize(*rt_, width, height, rt_->scale);
    // A window whose layout follows its content's height has nothing to lay
    // out anew, but its frame is drawn at the new size.
    resized_ = true;
  }
  const displays::DevicePoint origin = displays::to_device(
      displays::display_of_window(layout, rt_->input.device_origin), {.x = (*at)[0], .y = (*at)[1]});
  rt_->input.device_origin = std::array<std::int32_t, 2>{origin.x, origin.y};
  report_origin();
}

std::optional<std::string> RunWindow::deliver_event(const tooling::script::ScriptEvent& event, el::Point at) {
  auto delivered = input_->deliver_at(*rt_, event, at);
  if (!delivered) return delivered.error();
  return std::nullopt;
}

std::optional<std::string> RunWindow::press_shortcut(const shortcuts::keys::Shortcut& chord) const {
  if (!shortcuts_) return shortcuts::ShortcutError::app_not_running().message();
  if (auto pressed = shortcuts_->trigger(chord.key, chord.modifiers); !pressed) return pressed.error().message();
  return std::nullopt;
}

void RunWindow::pointer_left() { pointer::leave(*rt_); }

std::optional<el::Point> RunWindow::pointer_position() const {
  if (!rt_->input.pointer.inside) return std::nullopt;
  return rt_->input.pointer.pos;
}

std::optional<el::Point> RunWindow::element_point(std::string_view key) const {
  return input::links::target_point(*rt_, key);
}

bool RunWindow::has_popup_menu() const { return rt_->popups.open; }

bool RunWindow::has_file_dialog() const { return rt_->input.dialogs.open.has_value(); }

// The window draws in 8-bit RGBA with sRGB encoding while it blends in linear
// light, and in its plain twin while it blends sRGB-encoded values; a switch
// builds the window's view again in the colours of the new blending.
void RunWindow::follow_blend() {
  const bool encoded = rt_->srgb_blend_asked.value_or(false);
  const gpu::vk::TextureFormat format =
      encoded ? gpu::vk::TextureFormat::Rgba8Unorm : gpu::vk::TextureFormat::Rgba8UnormSrgb;
  if (format == format_) return;
  format_ = format;
  renderer_.add_format(format);
  texture_.reset();
  rt_->needs_commit = true;
}

bool RunWindow::step(double dt) {
  if (closed_) return false;
  tooling::headless::run_pending_updates(*rt_, spec_.handle);
  follow_blend();
  // As in a headless run, the interval is the paint's: the clock moves one
  // interval a frame, and the animation time follows in the paint pass.
  const bool animating = rt_->frame(0.0, dt);
  resized_ = false;
  if (shown_) {
    popup::pump(*rt_);
  } else {
    // Nothing can show a menu or a dialog of a hidden window.
    close_popups();
    input::file_dialog::fail(*rt_, input::file_dialog::kHiddenWindow);
  }
  tooling::headless::run_pending_updates(*rt_, spec_.handle);
  return animating;
}

bool RunWindow::needs_frame() const { return !closed_ && (resized_ || windows::glue::pending_work(*rt_)); }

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
                               .corner_radius = corner_radius_of(spec_.geometry, rt_->description.transparent),
                               .casts_shadow = !rt_->description.transparent,
                               .encoded = !gpu::vk::is_srgb(format_)};
}

}  // namespace kelp::desktop
