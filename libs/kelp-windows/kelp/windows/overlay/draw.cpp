// An overlay's GPU surface and its frames. The overlay draws with
// pre-multiplied transparency wherever the compositor allows it: what the
// view does not paint stays clear, so the pill floats over the desktop.

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "kelp/gpu/context.h"
#include "kelp/gpu/pick.h"
#include "kelp/platform/display_gone.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/acquire.h"
#include "kelp/windows/frame_facts.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/layer_window.h"
#include "kelp/windows/overlay/surface_description.h"
#include "kelp/windows/overlay/xwayland.h"
#include "kelp/windows/surface/blend_switch.h"
#include "kelp/windows/surface/gpu_choice.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows::overlay {

using runtime::timing::monotonic_now;

namespace {

constexpr double kStep = 1.0 / 120.0;
constexpr double kLongestStep = 0.25;

}  // namespace

std::optional<OverlaySurface> OverlayHost::configure(std::shared_ptr<platform::PlatformWindow> window, float scale) {
  notify_gpu_setup();
  // A display that went away ends the run; the overlay has no failure of its own to report.
  const auto report = [&](const std::string& reason) {
    if (!platform::display_gone(window->native_handle())) report_failure(reason);
  };
  // The overlay's own device, else the one the main window draws with, else a parked or a new one.
  std::expected<surface::ChosenGpu, std::string> chosen =
      surface::choose_gpu(gpu_, gpu_share_, window, true, surface::GpuOrder::shared_first);
  if (!chosen) {
    report("could not create its GPU surface");
    return std::nullopt;
  }
  if (chosen->fresh()) {
    if (chosen->source != surface::GpuSource::shared && gpu::gpu_log_on()) {
      std::fprintf(stderr, "kelp: a surface draws with %s\n", chosen->context.adapter->info.name.c_str());
    }
    target_.reset();
    if (road_) road_->detach();
    renderer_.reset();
    gpu_ = chosen->context;
    gpu_share_ = std::move(chosen->share);
  }
  const PhysicalSize physical = configured_size(size_, scale);
  auto swapchain = std::make_unique<surface::Swapchain>(*gpu_, std::move(chosen->surface));
  const std::optional<surface::Offer> offer = swapchain->offer();
  std::optional<surface::Configuration> config;
  // The blending a handler asked for, else linear light.
  const bool linear = runtime_->srgb_blend_asked.value_or(false);
  if (offer) config = surface::configuration_for(*offer, physical.width, physical.height, linear);
  const std::optional<gpu::vk::TextureFormat> format = config ? surface::render_format(*config) : std::nullopt;
  if (!config || !format) return std::nullopt;
  config->alpha = surface::composite_alpha(overlay_alpha(offer->capabilities.supportedCompositeAlpha, spec_.name));
  const gpu::vk::AdapterInfo& adapter = gpu_->adapter->info;
  status_->set_description(
      surface_description("Vulkan", adapter.name, adapter.device_type, surface::alpha_mode_of(config->alpha), *format));
  swapchain->set_configuration(*config);
  if (auto configured = swapchain->configure(); !configured) {
    report("could not configure its GPU surface on Vulkan " + adapter.name + ": " + configured.error().message());
    return std::nullopt;
  }
  if (!renderer_) {
    renderer_ = chosen->parked_renderer ? std::move(chosen->parked_renderer)
                                        : std::make_unique<render::Renderer>(*gpu_, *format);
  }
  renderer_->ensure_format(*format);
  render_format_ = format;
  if (!resources_ && runtime_->text_cx) {
    resources_ = std::make_unique<render::FrameResources>(render::FrameResources{.atlas = &runtime_->text_cx->atlas});
  }
  if (road_ && resources_) road_->attach(*renderer_, *resources_);
  runtime_->description.transparent = true;
  glue::resize(*runtime_, size_.width, size_.height, scale);
  return OverlaySurface{
      .window = std::move(window), .swapchain = std::move(swapchain), .scale = scale, .linear_output_configured = linear};
}

bool OverlayHost::blend_switch_pending() const {
  return surface_ && runtime_->srgb_blend_asked.value_or(false) != surface_->linear_output_configured;
}

bool OverlayHost::switch_blend() {
  if (!blend_switch_pending()) return true;
  const bool wanted = runtime_->srgb_blend_asked.value_or(false);
  std::unique_ptr<gpu::AlphaConvert> no_straight_alpha;
  if (!surface::reconfigure_for_blend(*surface_->swapchain, *renderer_, no_straight_alpha, wanted)) return false;
  surface_->linear_output_configured = wanted;
  render_format_ = surface::render_format(surface_->swapchain->config());
  // Nothing drawn in the old format stands for a frame in the new.
  target_.reset();
  retained_.reset();
  runtime_->needs_commit = true;
  return true;
}

void OverlayHost::resize_surface(float scale) {
  if (!surface_ || (!scale_changed(surface_->scale, scale) && surface_->scale != 0)) return;
  surface_->scale = scale;
  const PhysicalSize physical = resized_size(size_, scale);
  surface_->swapchain->resize(physical.width, physical.height);
  if (auto configured = surface_->swapchain->configure(); !configured) {
    fail("could not resize its GPU surface: " + configured.error().message());
    return;
  }
  glue::resize(*runtime_, size_.width, size_.height, scale);
  frame_needed_ = true;
}

void OverlayHost::release_surface() {
  target_.reset();
  if (!surface_) {
    pending_window_.reset();
  }
  surface_.reset();
  companion_.reset();
  on_ready_called_ = false;
}

void OverlayHost::fail(const std::string& reason) {
  hide();
  release_surface();
  report_failure(reason);
}

void OverlayHost::ensure_target() {
  if (!surface_ || !renderer_ || !render_format_) return;
  const surface::Configuration& c = surface_->swapchain->config();
  if (target_ && target_->width == c.width && target_->height == c.height) return;
  target_ = renderer_->offscreen_target(c.width, c.height, *render_format_);
}

void OverlayHost::render_into(const std::shared_ptr<gpu::vk::TextureView>& view) {
  gpu::vk::CommandEncoder encoder(gpu_->device, "overlay frame");
  // Clear: whatever the view leaves unpainted shows the desktop below.
  renderer_->render_to_view(encoder, view, {0, 0, 0, 0});
  static_cast<void>(renderer_->submit(*gpu_->queue, std::move(encoder)));
}

bool OverlayHost::run_frame(Instant now) {
  // The time-step rule: a continuous runtime catches up on the elapsed time
  // (at most 0.25 s); otherwise every frame is one 1/120 s step.
  const double elapsed = std::max(std::chrono::duration<double>(now - last_frame_at_).count(), 0.0);
  last_frame_at_ = std::max(last_frame_at_, now);
  double step = kStep, catch_up = 0.0;
  if (runtime_->animating) {
    const double dt = std::min(elapsed, kLongestStep);
    step = std::min(dt, kStep);
    catch_up = dt - step;
  }
  if (drag_out_->has_outcomes()) drag_out_->deliver(*runtime_);
  return runtime_->frame(catch_up, step);
}

void OverlayHost::hand_off() { requests_.drain(*runtime_); }

pacing::FrameFacts OverlayHost::frame_facts() const {
  return pacing::frame_facts(*runtime_, road_, surface_ ? &surface_->swapchain->config() : nullptr, shown_);
}

void OverlayHost::skip_repeat(Instant now) {
  push_input_rects();
  stats_.redraw(true, now);
  frame_needed_ = false;
  idle_ = true;
  ++skipped_repeats_;
  stats_.set_pacing(PacingMode{.tag = PacingMode::Tag::idle});
}

bool OverlayHost::wants_frame() const { return glue::pending_work(*runtime_) || runtime_->wake_handle->requested(); }

void OverlayHost::tick(Instant now) {
  const auto full_frame = [&] {
    const std::uint64_t generation = runtime_->commit_generation;
    const bool busy = !idle_;
    const bool more = run_frame(now);
    hand_off();
    static_cast<void>(open_popups());
    if (runtime_->commit_generation != generation || more || busy) {
      frame_needed_ = true;
      idle_ = false;
    }
  };
  if (!runtime_->events.empty() || drag_out_->has_outcomes() || shown_) return full_frame();
  // Hidden with nothing queued: the light step runs the frame callback and
  // turns its wakes into wake times. Input it queued takes the full frame;
  // work it left runs a frame too, which need not run the callback again.
  const bool wanted = runtime::poll_wake(*runtime_);
  if (!runtime_->events.empty()) return full_frame();
  if (wanted || !runtime::is_idle(*runtime_)) {
    runtime::hold_callback(*runtime_, true);
    run_frame(now);
    frame_needed_ = true;
  }
  hand_off();
  // A menu answered here leaves its callback's changes for a frame, which a
  // hidden overlay runs at once.
  if (open_popups() && !runtime::is_idle(*runtime_)) {
    run_frame(now);
    hand_off();
    frame_needed_ = true;
  }
}

bool OverlayHost::open_popups() {
  // A menu is parented to the overlay's window only while that window shows.
  const bool shown = shown_ && surface_.has_value();
  const bool answered = popups_.answer(*runtime_);
  return popups_.step(*runtime_, shown, shown_) || answered;
}

bool OverlayHost::popups_pending() const { return !runtime_->popups.queue.empty() || popups_.pending != nullptr; }

void OverlayHost::release_presentation() {
  target_.reset();
  if (surface_) surface_->swapchain.reset();
}

void OverlayHost::destroy() { popups_.window_gone(*runtime_); }

void OverlayHost::schedule(pacing::NoFrame mode, bool skip_runtime) {
  const Instant now = monotonic_now();
  if (skip_runtime) {
    hand_off();
  } else {
    tick(now);
  }
  retry_deadline_ = pacing::next_deadline(mode, now, backoff_);
  stats_.set_pacing(
      PacingMode{.tag = mode == pacing::NoFrame::occluded ? PacingMode::Tag::idle : PacingMode::Tag::vsync});
}

bool OverlayHost::draw() {
  if (!shown_) return false;
  const bool more = draw_shown();
  // Every drawing turn ends by opening the menus its frame asked for.
  if (open_popups()) frame_needed_ = true;
  return more;
}

bool OverlayHost::draw_shown() {
  if (auto* layer = surface_ ? dynamic_cast<LayerWindow*>(surface_->window.get()) : nullptr) {
    layer->layer().pump();
    std::vector<OverlayInputEvent> events = layer->layer().take_events();
    if (layer->layer().closed()) {
      hide();
      return false;
    }
    for (const OverlayInputEvent& e : events) platform_event(e);
  }
  if (xwayland::XWaylandWindow* x = xwayland_window()) {
    for (const OverlayInputEvent& e : x->pump()) platform_event(e);
  }
  const bool timer_wake = std::exchange(timer_wake_, false);
  apply_input_mode();
  if (!surface_ || !renderer_ || !gpu_ || (!frame_needed_ && idle_)) return false;
  const Instant now = monotonic_now();
  if (retry_deadline_ && *retry_deadline_ > now) return false;
  retry_deadline_.reset();
  // Input is drawn at once; what moves waits for its frame period.
  if (paced_frame_ && *paced_frame_ > now && runtime_->events.empty()) return false;
  paced_frame_.reset();
  // Woken only by the frame deadline while idle: when the runtime's frame
  // comes out exactly as the last one presented, nothing is drawn.
  std::optional<bool> ran;
  if (timer_wake && retained_ && runtime_->events.empty()) {
    ran = run_frame(now);
    hand_off();
    if (pacing::is_repeat(retained_, frame_facts(), false, now)) {
      skip_repeat(now);
      return false;
    }
  }
  stats_.redraw(true, now);
  if (!switch_blend()) {
    fail("its GPU surface refused a new configuration");
    return false;
  }
  surface::Acquired acquired = surface::acquire_frame(*surface_->swapchain, 1, stats_, [] { return monotonic_now(); });
  if (auto* none = std::get_if<pacing::NoFrame>(&acquired)) {
    if (*none == pacing::NoFrame::refused) {
      fail("its GPU surface refused a new configuration");
    } else {
      schedule(*none, false);
    }
    return false;
  }
  auto& texture = static_cast<surface::SwapchainTexture&>(*std::get<std::unique_ptr<surface::FrameTexture>>(acquired));
  const bool more = ran ? *ran : run_frame(now);
  hand_off();
  push_input_rects();
  // The frame is drawn into the surface's image itself; only a surface whose
  // images cannot be drawn into, or whose frames the X server puts into the
  // window, takes it through a render target and a copy.
  surface::Swapchain& swapchain = *surface_->swapchain;
  std::shared_ptr<gpu::vk::TextureView> into = swapchain.draws_directly() ? swapchain.begin_direct(texture) : nullptr;
  const bool direct = into != nullptr;
  if (!direct) {
    ensure_target();
    into = target_->view;
  }
  render_into(into);
  surface_->window->pre_present_notify();
  const bool presented = direct ? swapchain.present_direct(texture) : swapchain.present(texture, target_->texture);
  const Instant present = monotonic_now();
  if (presented) {
    ++presented_frames_;
    stats_.presented(present);
    notify_first_present();
  }
  frame_needed_ = false;
  // A blending a handler asked for in this frame is drawn in the next.
  idle_ = !more && runtime_->events.empty() && !runtime_->animating && !blend_switch_pending();
  if (!idle_) paced_frame_ = pacing::paced_next(now, monotonic_now());
  // Only the frame of an idle overlay may be repeated.
  pacing::retain_frame(retained_, frame_facts(), !idle_, present, presented, false);
  backoff_ = pacing::backoff_floor;
  stats_.set_pacing(PacingMode{.tag = idle_ ? PacingMode::Tag::idle : PacingMode::Tag::vsync});
  // A frame not yet due is the loop's next wake, not a reason to poll.
  return !idle_ && !paced_frame_;
}

}  // namespace kelp::windows::overlay
