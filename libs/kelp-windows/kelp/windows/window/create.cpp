// Making the platform window and its GPU surface, the first time the window
// is shown and whenever it must exist anew.

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "kelp/gpu/context.h"
#include "kelp/gpu/pick.h"
#include "kelp/render/atlas_reupload.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/app_id.h"
#include "kelp/windows/surface/gpu_choice.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

using runtime::timing::monotonic_now;

namespace {

platform::LogicalSize logical(Points p) { return {p.width, p.height}; }

platform::WindowAttributes attributes_of(const WindowSpec& spec, std::string_view title, bool started,
                                         std::optional<platform::PhysicalPosition> position,
                                         std::optional<std::string> token, bool active, bool transparent) {
  Points min = minimum_size(spec);
  std::optional<Points> max = spec.max_size;
  if (spec.locked_until_launch) {
    // The window keeps its size until it launches; the real limits follow then.
    min = spec.size;
    max = spec.size;
  }
  platform::WindowAttributes a;
  a.title = std::string(title);
  a.inner_size = logical(spec.size);
  a.min_inner_size = logical(min);
  if (max) a.max_inner_size = logical(*max);
  a.position = position;
  a.resizable = spec.resizable;
  a.buttons = {.close = true, .minimize = true, .maximize = spec.resizable};
  a.decorations = spec.decorations;
  a.level = spec.keep_above ? platform::WindowLevel::AlwaysOnTop : platform::WindowLevel::Normal;
  a.visible = started || spec.visible;
  a.activation_token = std::move(token);
  a.active = active;
  a.transparent = transparent;
  // Without an application id a window is named after the program that made
  // it (its X11 class and instance, its Wayland app id): window managers, task
  // bars and the desktop's launchers find windows by that name.
  const std::string id = app_id();
  platform::window::set_app_id(a, id.empty() ? std::string(program_invocation_short_name) : id);
  return a;
}

}  // namespace

bool WindowHost::create_gpu(std::string& failure) {
  notify_gpu_setup();
  // 5. The window's own device while it can present here, else a parked one, the one
  // another host draws with, or a new one.
  std::expected<surface::ChosenGpu, std::string> chosen =
      surface::choose_gpu(gpu_, gpu_share_, window_, false, surface::GpuOrder::parked_first);
  if (!chosen) {
    failure = chosen.error();
    return false;
  }
  if (chosen->fresh()) {
    // What was made on an earlier device goes with it; a parked renderer takes its place.
    target_.reset();
    straight_alpha_.reset();
    if (road_) road_->detach();
    renderer_ = std::move(chosen->parked_renderer);
    gpu_ = chosen->context;
    gpu_share_ = std::move(chosen->share);
    // A renderer that did not upload this window's atlases gets all of them.
    if (renderer_ && created_once_) {
      if (runtime_->text_cx) render::reupload_glyphs(runtime_->text_cx->atlas);
      if (road_) render::reupload_images(road_->images().atlas().pages);
    }
  }
  if (gpu::gpu_log_on()) std::fprintf(stderr, "kelp: a surface draws with %s\n", gpu::adapter_name(*gpu_->device).c_str());
  swapchain_ = std::make_unique<surface::Swapchain>(*gpu_, std::move(chosen->surface));
  const platform::PhysicalSize inner = window_->inner_size();
  const std::optional<surface::Offer> offer = swapchain_->offer();
  std::optional<surface::Configuration> config;
  // The blending a handler asked for replaces the declared one.
  const bool linear = runtime_->srgb_blend_asked.value_or(spec_.linear_output);
  if (offer) config = surface::configuration_for(*offer, inner.width, inner.height, linear);
  render_format_ = config ? surface::render_format(*config) : std::nullopt;
  if (!config || !render_format_) {
    swapchain_.reset();
    failure = surface::kCannotPresent;
    return false;
  }
  // 7. A transparent window composites with the surface's preferred alpha.
  transparent_surface_ = false;
  bool straight = false;
  if (spec_.transparent) {
    if (const std::optional<gpu::AlphaMode> alpha = surface::preferred_alpha(offer->capabilities.supportedCompositeAlpha)) {
      config->alpha = surface::composite_alpha(*alpha);
      transparent_surface_ = true;
      straight = *alpha == gpu::AlphaMode::PostMultiplied;
    } else {
      std::fprintf(stderr, "transparency unavailable for %s; using an opaque window\n", spec_.key.c_str());
    }
  }
  swapchain_->set_configuration(*config);
  linear_output_ = linear;
  // 9. The parked renderer when one came, else the window's own or a new one.
  if (!renderer_) renderer_ = std::make_unique<render::Renderer>(*gpu_, *render_format_);
  renderer_->ensure_format(*render_format_);
  if (auto configured = swapchain_->configure(); !configured) {
    std::fprintf(stderr, "kelp: a surface refused its configuration: %s\n", configured.error().message().c_str());
  }
  // A post-multiplied surface gets the frame through the straight-alpha pass.
  straight_alpha_.reset();
  if (straight) {
    const surface::Configuration& c = swapchain_->config();
    straight_alpha_ = std::make_unique<gpu::AlphaConvert>(gpu_->device, *render_format_, c.width, c.height);
  }
  if (!resources_ && runtime_->text_cx) {
    resources_ = std::make_unique<render::FrameResources>(render::FrameResources{.atlas = &runtime_->text_cx->atlas});
  }
  if (road_ && resources_) road_->attach(*renderer_, *resources_);
  ensure_target();
  return true;
}

// A surface drawn into directly needs no target of its own.
void WindowHost::ensure_target() {
  if (!swapchain_ || !renderer_ || !render_format_) return;
  const surface::Configuration& c = swapchain_->config();
  if (straight_alpha_) straight_alpha_->resize(c.width, c.height);
  if (swapchain_->draws_directly()) {
    target_.reset();
    return;
  }
  ensure_copy_target();
}

void WindowHost::ensure_copy_target() {
  if (!swapchain_ || !renderer_ || !render_format_) return;
  const surface::Configuration& c = swapchain_->config();
  if (target_ && target_->width == c.width && target_->height == c.height) return;
  target_ = renderer_->offscreen_target(c.width, c.height, *render_format_);
  target_ages_.reset(1);
}

void WindowHost::create(EventLoop& loop, std::optional<std::string> token, bool active) {
  platform::EventLoop* platform_loop = loop.platform();
  // 1. A window made again catches its runtime up first.
  if (created_once_ && visible_ && glue::pending_work(*runtime_)) {
    runtime_->needs_commit = true;
    runtime_->frame(0.0, 0.0);
    requests_.drain(*runtime_);
    apply_size_request();
  }
  const std::optional<platform::Rgb8> background = clear_background();
  const std::string title = runtime_->description.title.empty() ? spec_.title : runtime_->description.title;
  platform::WindowAttributes attributes =
      attributes_of(spec_, title, started_, requested_position_, std::move(token), active,
                    spec_.transparent && !created_once_);
  attributes.background = background;
  std::string failure;
  auto made = platform_loop ? platform::window::create_platform_window(*platform_loop, attributes)
                            : std::expected<std::shared_ptr<platform::PlatformWindow>, base::Error>(
                                  std::unexpected(base::Error("no display")));
  if (!made) {
    failure = made.error().message();
  } else {
    window_ = std::move(*made);
    applied_title_ = title;
    // A new platform window starts without an input method.
    ime_allowed_ = false;
    ime_area_sent_.reset();
    a11y_.open(title);
    tell_accessibility();
    // 4. Click-through: the window stays when the platform refuses.
    if (spec_.click_through) {
      if (auto through = window_->set_cursor_hittest(false); !through) {
        std::fprintf(stderr, "click-through unavailable for %s: %s\n", spec_.key.c_str(),
                     through.error().message().c_str());
      }
    }
    if (!create_gpu(failure)) {
      target_.reset();
      a11y_.close();
      window_.reset();
    }
  }
  if (!window_) {
    std::fprintf(stderr, "kelp: could not create the window %s: %s\n", spec_.key.c_str(), failure.c_str());
    visible_ = false;
    publish();
    return;
  }
  // 10. Scale, theme and size reach the runtime.
  const float scale = window_->scale_factor();
  apply_appearance();
  const platform::PhysicalSize inner = window_->inner_size();
  glue::resize_by_user(*runtime_, static_cast<float>(inner.width) / scale, static_cast<float>(inner.height) / scale,
                       scale, size_request_.has_value());
  // 11 to 13.
  created_once_ = true;
  idle_ = true;
  visible_ = window_->is_visible().value_or(attributes.visible);
  occluded_ = false;
  timer_redraw_ = false;
  if (visible_) set_displayed(true);
  shared_->first_frame.store(false, std::memory_order_release);
  first_frame_presented_ = false;
  first_present_done_.reset();
  backoff_ = pacing::backoff_floor;
  watchdog_.reset();
  next_draw_.reset();
  hidden_check_.reset();
  launch_deadline_ = monotonic_now() + std::chrono::seconds(1);
  // 13. The cursor state: nothing applied yet, and the transparent cursor for hidden pointers.
  if (platform_loop) cursor_ = el::CursorState::create(*platform_loop);
  // 14. A placement asked for before the window existed puts it in its place
  // now; the declaration hears once that its window exists.
  apply_placement(loop);
  if (auto created = std::exchange(spec_.on_window_created, nullptr)) created(shared_, spec_.key);
  // 15. A size that changed while the surface was made.
  const platform::PhysicalSize now_inner = window_->inner_size();
  if (now_inner.width != 0 && now_inner.height != 0 && swapchain_->resize(now_inner.width, now_inner.height)) {
    ensure_target();
    glue::resize_by_user(*runtime_, static_cast<float>(now_inner.width) / scale,
                         static_cast<float>(now_inner.height) / scale, scale, size_request_.has_value());
  }
  // 16. Where the window is, and whether it has the focus.
  read_primary_corner(loop);
  apply_position();
  glue::set_window_focus(*runtime_, window_->has_focus());
  request_redraw();
  publish();
}

}  // namespace kelp::windows
