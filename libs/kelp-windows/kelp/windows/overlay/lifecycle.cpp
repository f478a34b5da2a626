// Making an overlay's window and GPU surface, showing, hiding and resizing
// it, the off-screen frame before its first show, and parking the GPU objects
// of a hidden overlay.

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "kelp/platform/event_loop.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/x11/output_crtc.h"
#include "kelp/pointer/pointer.h"
#include "kelp/render/warm.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/app_id.h"
#include "kelp/windows/appearance_request.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/layer_window.h"
#include "kelp/windows/overlay/tint.h"
#include "kelp/windows/overlay/xwayland_surface.h"
#include "kelp/windows/screen_origin.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows::overlay {

using runtime::timing::monotonic_now;

namespace {

constexpr std::chrono::seconds kParkLifetime{300};
// The longest a first creation waits for another surface's first frame.
constexpr std::chrono::seconds kFirstFrameWait{2};

}  // namespace

std::vector<Display> OverlayHost::displays(EventLoop& loop) const {
  std::vector<Display> out;
  if (platform::EventLoop* p = loop.platform()) {
    for (const platform::Display& d : p->displays()) out.push_back(display_of(d));
  }
  return out;
}

DisplayChoice OverlayHost::display_choice(EventLoop& loop, std::span<const Display> all) const {
  if (loop.is_wayland()) return spec_.display;
  const std::optional<std::uint32_t> output = named_output(spec_.display);
  if (!output) return spec_.display;
  return resolve_output(all, spec_.display, platform::x11::output_crtc(*output));
}

std::optional<PointerPosition> OverlayHost::placement_pointer() const {
  // On X11 the server knows where the pointer is; a Wayland client does not.
  if (!std::holds_alternative<UnderPointer>(spec_.display) || !companion_) return std::nullopt;
  return companion_->pointer_position();
}

void OverlayHost::fit_to_display(EventLoop& loop) {
  const std::vector<Display> all = displays(loop);
  const std::optional<std::size_t> chosen = place(all, display_choice(loop, all), placement_pointer());
  if (!chosen) return;
  size_ = fitted_size(all[*chosen], spec_.declared, spec_.position_mode);
}

void OverlayHost::place_window(EventLoop& loop, platform::PlatformWindow& window) {
  const std::vector<Display> all = displays(loop);
  std::optional<WindowPosition> placed;
  if (const std::optional<std::size_t> chosen = place(all, display_choice(loop, all), placement_pointer())) {
    placed = window_position(all[*chosen], size_, spec_.declared, spec_.position_mode);
    window.set_outer_position({placed->x, placed->y});
  }
  if (companion_) companion_->sync();
  // The runtime keeps the overlay's own size: an override-redirect window is
  // never resized by anyone else, and the platform applies a requested size
  // only later.
  const float scale = window.scale_factor();
  // Presses and drags report screen coordinates from the window's content origin,
  // which a layer surface, placed by the compositor, never learns.
  const std::optional<platform::PhysicalPosition> inner = window.inner_position();
  runtime_->input.device_origin = inner ? std::optional(std::array<std::int32_t, 2>{inner->x, inner->y}) : std::nullopt;
  // On X11 the overlay is where it put itself, a window without a frame, and so is
  // its own X11 window through XWayland: the elements that watch their place on the
  // screen hear it in the next frame, as a window's do when it moves, counted from
  // the primary display's corner on the same server.
  std::optional<platform::PhysicalPosition> origin;
  std::vector<platform::Display> around;
  if (const xwayland::XWaylandWindow* x = xwayland_window(); x && loop.is_wayland()) {
    origin = x->position();
    around = x->displays();
  } else if (placed && !loop.is_wayland()) {
    origin = platform::PhysicalPosition{placed->x, placed->y};
    if (platform::EventLoop* p = loop.platform()) around = p->displays();
  }
  if (origin && scale > 0) {
    const el::Point at = screen_origin::in_points(*origin, screen_origin::primary_corner(around), scale);
    if (runtime_->services.reads->set_window_origin(*runtime_, at.x, at.y)) frame_needed_ = true;
  }
  // A window that moves under a still pointer keeps window-relative pointer
  // coordinates right.
  if (const std::optional<platform::PhysicalPosition> pos = window.outer_position()) {
    if (last_window_pos_ && *last_window_pos_ != *pos && scale > 0) {
      const float dx = static_cast<float>(pos->x - last_window_pos_->x) / scale;
      const float dy = static_cast<float>(pos->y - last_window_pos_->y) / scale;
      window_state::PointerState& ptr = runtime_->input.pointer;
      ptr.pos.x -= dx;
      ptr.pos.y -= dy;
      if (ptr.press) {
        ptr.press_point.x -= dx;
        ptr.press_point.y -= dy;
      }
    }
    last_window_pos_ = *pos;
  }
}

void OverlayHost::report_failure(const std::string& reason) { overlay::report_failure(*status_, spec_.name, reason); }

void OverlayHost::create(EventLoop& loop, bool for_show) {
  if (surface_) return;
  if (!for_show && loop.is_wayland() && spec_.park_after) return;
  fit_to_display(loop);
  const InputMode resolved = effective_input();
  platform::EventLoop* platform_loop = loop.platform();
  if (!loop.is_wayland() && platform_loop != nullptr) {
    if (!pending_window_) {
      platform::WindowAttributes a;
      a.title = spec_.name;
      a.inner_size = platform::LogicalSize{size_.width, size_.height};
      const std::vector<Display> all = displays(loop);
      if (const std::optional<std::size_t> chosen = place(all, display_choice(loop, all), std::nullopt)) {
        const WindowPosition p = window_position(all[*chosen], size_, spec_.declared, spec_.position_mode);
        a.position = platform::PhysicalPosition{p.x, p.y};
      }
      a.resizable = false;
      a.visible = false;
      a.transparent = true;
      a.decorations = false;
      a.active = false;
      a.level = platform::WindowLevel::AlwaysOnTop;
      // The desktop finds the pill's window under the application's own id.
      if (const std::string id = app_id(); !id.empty()) platform::window::set_app_id(a, id);
      auto made = platform::window::create_platform_window(*platform_loop, a);
      if (!made) {
        report_failure("could not create its window: " + made.error().message());
        return;
      }
      std::shared_ptr<platform::PlatformWindow> window = std::move(*made);
      const std::optional<platform::Theme> theme = window->theme();
      system_dark_ = !theme || *theme == platform::Theme::Dark;
      apply_appearance();
      static_cast<void>(window->set_cursor_hittest(resolved == InputMode::Whole));
      const platform::NativeWindowHandle native = window->native_handle();
      const auto* handle = std::get_if<platform::XcbWindowHandle>(&native);
      companion_.reset();
      if (handle != nullptr) {
        // The companion's pointer watcher wakes the overlay through the status record's waker.
        std::function<void()> wake = [waker = status_->waker()] {
          if (waker && *waker) (*waker)();
        };
        if (auto companion = X11Companion::connect(handle->window, resolved, observe_pointer_, std::move(wake))) {
          companion_ = std::move(*companion);
          companion_->mark_overlay();
          companion_->set_input(resolved);
        }
      }
      if (spec_.input == InputMode::Regions && !companion_) {
        report_failure("the platform could not create its window or surface");
        return;
      }
      status_->set_capabilities({3, 3, 1});
      place_window(loop, *window);
      pending_window_ = std::move(window);
    }
    if (!for_show && spec_.park_after) {
      prewarm(false);
      return;
    }
    adopt_window();
  }
  if (loop.is_wayland() && platform_loop != nullptr) create_layer(loop);
  // With the compositor gone the run ends with this iteration: nothing to fall
  // back to, and no failure of the overlay's own to report.
  if (!surface_ && compositor_gone(loop)) return;
  // 6. Without a layer surface a Wayland desktop may show the overlay through XWayland.
  if (!surface_ && loop.is_wayland()) create_xwayland(resolved);
  if (!surface_) {
    // A failure recorded on the way wins over the general one.
    if (!status_->last_error()) {
      report_failure("the platform could not create its window or surface");
    } else {
      status_->set_state(OverlayState::Failed);
    }
    return;
  }
  status_->set_last_error(std::nullopt);
  if (gpu_) {
    resize_surface(surface_->window->scale_factor());
    if (status_->last_error()) return;
  }
  prewarm(for_show);
}

std::optional<Instant> OverlayHost::creation_wait_end() const {
  // The process's main window comes first: its first frame is the one the user waits
  // for, and the overlay's device, pipelines and warm-up frame would come before it on
  // the UI thread. The overlay then takes the window's device and compiled pipelines.
  if (status_->state() != OverlayState::NeverCreated) return std::nullopt;
  const std::optional<Instant> since = first_present_awaited_since();
  if (!since) return std::nullopt;
  const Instant end = *since + kFirstFrameWait;
  if (std::chrono::steady_clock::now() >= end) return std::nullopt;
  return end;
}

void OverlayHost::create_or_hold(EventLoop& loop, Visibility visibility) {
  if (visibility == Visibility::Unchanged) visibility = held_visibility_;
  if (creation_wait_end()) {
    creation_held_ = true;
    held_visibility_ = visibility;
    return;
  }
  creation_held_ = false;
  held_visibility_ = Visibility::Unchanged;
  if (spec_.prewarm && status_->state() == OverlayState::NeverCreated) create(loop, false);
  if (visibility == Visibility::Hide) hide();
  if (visibility == Visibility::Show) show_overlay(loop);
}

void OverlayHost::create_xwayland(InputMode resolved) {
  if ((resolved != InputMode::PassThrough && !allow_xwayland_) || spec_.keyboard) return;
  const OverlayStatus::Waker waker = status_->waker();
  auto made = xwayland::XWaylandWindow::create(
      {.name = spec_.name,
       .app_id = app_id(),
       .placement = {.size = size_, .declared = spec_.declared, .choice = spec_.display, .mode = spec_.position_mode},
       .input = resolved,
       .waker = waker ? *waker : std::function<void()>()});
  if (!made) return;
  status_->set_capabilities({3, 3, 3});
  auto window = std::make_shared<XWaylandSurface>(std::move(*made));
  const float scale = window->scale_factor();
  surface_ = configure(std::move(window), scale);
}

bool OverlayHost::compositor_gone(EventLoop& loop) const {
  const auto* wayland = dynamic_cast<platform::wayland::WaylandEventLoop*>(loop.platform());
  return wayland != nullptr && platform::wayland::hung_up(wayland->connection()->display());
}

void OverlayHost::create_layer(EventLoop& loop) {
  auto* wayland = dynamic_cast<platform::wayland::WaylandEventLoop*>(loop.platform());
  if (wayland == nullptr) return;
  const std::vector<Display> all = displays(loop);
  const std::optional<std::size_t> chosen = place(all, spec_.display, std::nullopt);
  // A Wayland output's scale is whole; the surface is drawn at it.
  const float scale = chosen ? std::max(1.0f, std::ceil(static_cast<float>(all[*chosen].scale))) : 1.0f;
  const OverlayStatus::Waker waker = status_->waker();
  LayerSpec layer_spec{.name = spec_.name,
                       .size = size_,
                       .declared = spec_.declared,
                       .mode = spec_.position_mode,
                       .input = spec_.input,
                       .interactive = spec_.interactive,
                       .keyboard = spec_.keyboard,
                       .waker = waker ? *waker : std::function<void()>()};
  auto layer = LayerSurface::create(wayland->connection()->display(), layer_spec);
  // A compositor that went away as it configured the layer surface gets no GPU surface made on it.
  if (!layer || compositor_gone(loop)) return;
  if ((*layer)->configured_width() != 0) size_.width = static_cast<float>((*layer)->configured_width());
  if ((*layer)->configured_height() != 0) size_.height = static_cast<float>((*layer)->configured_height());
  // The second value says whether the overlay reads the seat itself and can ask for the keyboard.
  const bool own_seat = (*layer)->shell_version() >= 4 && (*layer)->has_seat_input();
  status_->set_capabilities({3, static_cast<std::uint8_t>(own_seat ? 1 : 3), 3});
  auto window = std::make_shared<LayerWindow>(std::move(*layer), scale, size_);
  surface_ = configure(std::move(window), scale);
}

bool OverlayHost::adopt_window() {
  std::shared_ptr<platform::PlatformWindow> window = std::move(pending_window_);
  if (!window) return false;
  std::optional<OverlaySurface> made = configure(window, window->scale_factor());
  if (!made) {
    pending_window_ = std::move(window);
    return false;
  }
  surface_ = std::move(made);
  return true;
}

void OverlayHost::reassert_look() {
  if (reassert_tint(*runtime_)) frame_needed_ = true;
  if (reassert_window_active(*runtime_)) frame_needed_ = true;
}

void OverlayHost::apply_appearance() {
  const bool dark = appearance::shows_dark(appearance::requested(), system_dark_);
  if (runtime_->dark == dark) return;
  runtime_->dark = dark;
  runtime_->needs_commit = true;
}

void OverlayHost::show_overlay(EventLoop& loop) {
  if (shown_) return;
  apply_appearance();
  reassert_look();
  const Size before = size_;
  fit_to_display(loop);
  if (!surface_) {
    create(loop, true);
    if (status_->last_error() || !surface_) return;
  }
  // The runtime is displayed again: its frame waker and live values wake the overlay.
  runtime_->wake_handle->request();
  if (!runtime_->active) runtime_->set_active(true);
  if (wants_frame()) frame_needed_ = true;
  if (size_ != before) {
    resize(loop);
    if (!surface_) return;
  }
  runtime_->needs_commit = true;
  runtime_->needs_relayout = true;
  place_window(loop, *surface_->window);
  if (gpu_) {
    resize_surface(surface_->window->scale_factor());
    if (!surface_) return;
  }
  surface_->window->set_visible(true);
  if (companion_) companion_->show(spec_.stack_level);
  shown_ = true;
  park_deadline_.reset();
  backoff_ = pacing::backoff_floor;
  frame_needed_ = true;
  idle_ = false;
}

void OverlayHost::hide() {
  const bool was_visible = shown_;
  runtime_->set_active(false);
  retry_deadline_.reset();
  retained_.reset();
  timer_wake_ = false;
  shown_ = false;
  popups_.window_gone(*runtime_);
  pointer::cancel(*runtime_);
  apply_cursor();
  if (hidden_delivery_pending()) tick(monotonic_now());
  if (surface_ && (is_layer() || xwayland_window())) {
    // A layer surface or an XWayland window is made anew by the next show.
    target_.reset();
    surface_.reset();
  } else if (surface_) {
    if (companion_) companion_->stop();
    surface_->window->set_visible(false);
  }
  if (was_visible && spec_.park_after) {
    if (spec_.park_after->count() == 0) {
      park_gpu();
    } else {
      park_deadline_ = monotonic_now() + *spec_.park_after;
    }
  }
}

void OverlayHost::resize(EventLoop& loop) {
  if (pending_window_) {
    static_cast<void>(pending_window_->request_inner_size(platform::LogicalSize{size_.width, size_.height}));
    place_window(loop, *pending_window_);
    return;
  }
  if (!surface_) return;
  if (auto* layer = dynamic_cast<LayerWindow*>(surface_->window.get())) {
    layer->set_size(size_);
    layer->layer().place(size_, spec_.declared, spec_.position_mode);
    layer->layer().commit();
  }
  if (xwayland::XWaylandWindow* x = xwayland_window()) {
    x->reconfigure({.size = size_, .declared = spec_.declared, .choice = spec_.display, .mode = spec_.position_mode});
  }
  static_cast<void>(surface_->window->request_inner_size(platform::LogicalSize{size_.width, size_.height}));
  if (gpu_) {
    const float previous = surface_->scale;
    surface_->scale = 0;
    resize_surface(previous);
  }
  if (!surface_) return;
  place_window(loop, *surface_->window);
  if (gpu_) resize_surface(surface_->window->scale_factor());
}

void OverlayHost::prewarm(bool for_show) {
  status_->set_state(OverlayState::Ready);
  runtime_->needs_commit = true;
  runtime_->needs_relayout = true;
  frame_needed_ = true;
  idle_ = true;
  if (spec_.prewarm && (!for_show || !spec_.park_after)) {
    runtime_->frame(0.0, 0.0);
    runtime_->needs_commit = true;
    runtime_->needs_relayout = true;
    runtime_->frame(0.0, 0.0);
    last_frame_at_ = std::max(last_frame_at_, monotonic_now());
    if (surface_) push_input_rects();
    if (surface_ && renderer_ && gpu_ && render_format_) {
      // One complete frame off screen, through the renderer and format the
      // overlay draws with, so the first shown frame compiles nothing.
      const surface::Configuration& c = surface_->swapchain->config();
      const gpu::OffscreenTarget target = renderer_->offscreen_target(c.width, c.height, *render_format_);
      render_into(target.view);
      gpu_->device->poll(true);
      ++prewarm_frames_;
    }
  }
  if (spec_.on_ready && !on_ready_called_) {
    on_ready_called_ = true;
    spec_.on_ready(status_->capabilities());
  }
}

void OverlayHost::park_gpu() {
  if (spec_.park_after) park_now();
}

void OverlayHost::park_now() {
  if (!surface_) return;
  std::shared_ptr<platform::PlatformWindow> window = surface_->window;
  target_.reset();
  surface_.reset();
  pending_window_ = std::move(window);
  std::optional<gpu::GpuContext> context = std::exchange(gpu_, std::nullopt);
  const surface::GpuShare share = std::exchange(gpu_share_, nullptr);
  std::unique_ptr<render::Renderer> renderer = std::move(renderer_);
  if (road_) road_->detach();
  // A device another host still draws with is not parked: only the renderer goes.
  if (context && renderer && share.use_count() == 1) {
    render::warm::park(std::move(*context), std::move(renderer), kParkLifetime, std::chrono::nanoseconds(0));
  }
  status_->set_description(std::nullopt);
}

}  // namespace kelp::windows::overlay
