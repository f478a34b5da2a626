// Drawing a frame of the window when the platform asks for a redraw.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <utility>

#include "kelp/gpu/first_frame.h"
#include "kelp/render/surface_frame.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/windows/acquire.h"
#include "kelp/windows/frame_facts.h"
#include "kelp/windows/host_timing.h"
#include "kelp/windows/overlay/tint.h"
#include "kelp/windows/surface/blend_switch.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

using runtime::timing::monotonic_now;

namespace {

constexpr double kStep = 1.0 / 120.0;
constexpr double kLongestStep = 0.25;

}  // namespace

pacing::FrameFacts WindowHost::frame_facts() {
  pacing::FrameFacts facts =
      pacing::frame_facts(*runtime_, road_, swapchain_ ? &swapchain_->config() : nullptr, displayed_);
  // A runtime whose last frame asked for the next one while motion still runs
  // (a press look springing back, a fade) is not quiet: the window keeps
  // drawing until the motion settles. So is one that shows a loop moving
  // smoothly (a sweep, a spin, a pulse): it wants every frame while it runs.
  // Loops that move in steps wake the window at their own steps.
  const bool moving = runtime_->motion && runtime_->motion->store.running_count() > 0;
  const bool looping = road_ && road_->tables().effects.wakes.running;
  // A blending a handler asked for in the frame just run is drawn in the next.
  facts.activity.frame_in_progress = (runtime_->animating && (moving || looping)) || blend_switch_pending();
  return facts;
}

bool WindowHost::run_frame(Instant frame_start, bool wants_frame) {
  // The time-step rule: a continuous runtime catches up on the elapsed time
  // (at most 0.25 s); otherwise every frame is one 1/120 s step.
  double elapsed = 0.0;
  if (last_frame_) elapsed = std::max(std::chrono::duration<double>(frame_start - *last_frame_).count(), 0.0);
  last_frame_ = last_frame_ ? std::max(*last_frame_, frame_start) : frame_start;
  double step = kStep, catch_up = 0.0;
  if (wants_frame) {
    const double dt = std::min(elapsed, kLongestStep);
    step = std::min(dt, kStep);
    catch_up = dt - step;
  }
  // Until one of the window's frames has reached the screen, nobody has seen
  // what its earlier commits showed (the one made for its clear colour before
  // the window existed, with what the application knew then): what changed
  // since takes its place at once rather than animating from there.
  if (presented_frames_ == 0) runtime_->pending_tx.instant();
  drag_out_->deliver(*runtime_);
  refresh_caption();
  const bool more = runtime_->frame(catch_up, step);
  requests_.drain(*runtime_);
  return more || resize_motion_.moving();
}

bool WindowHost::blend_switch_pending() const {
  // One the surface refused waits for the next redraw rather than asking for frames.
  const bool wanted = runtime_->srgb_blend_asked.value_or(spec_.linear_output);
  return wanted != linear_output_ && refused_blend_ != wanted;
}

bool WindowHost::switch_blend() {
  const bool wanted = runtime_->srgb_blend_asked.value_or(spec_.linear_output);
  if (wanted == linear_output_) return true;
  if (!surface::reconfigure_for_blend(*swapchain_, *renderer_, straight_alpha_, wanted)) {
    refused_blend_ = wanted;
    return false;
  }
  refused_blend_.reset();
  linear_output_ = wanted;
  render_format_ = surface::render_format(swapchain_->config());
  // The copy target holds frames of the old format, and no retained frame
  // may stand in for one in the new: the whole window is drawn again, its
  // view built in the colours of the new blending.
  target_.reset();
  ensure_target();
  retained_.reset();
  runtime_->needs_commit = true;
  return true;
}

void WindowHost::draw_on(Instant frame_start) {
  if (const std::optional<Instant> due = pacing::paced_next(frame_start, monotonic_now())) {
    paced_redraw_ = due;
  } else {
    request_redraw();
  }
}

void WindowHost::frame_without_drawing() {
  retained_.reset();
  drawing_on_ = false;
  if (!launch_callback_fired_) launch_deadline_ = monotonic_now();
  if (!visible_) return run_undrawn();
  // An occluded or minimized window: its runtime runs, nothing is drawn.
  set_displayed(false);
  run_undrawn();
  if (spec_.present_callback) invoke_host_callback(&*spec_.present_callback, 2, monotonic_now(), std::nullopt, std::nullopt);
}

void WindowHost::run_undrawn() {
  // Queued input and finished drags out need the full frame. Otherwise the
  // light step runs the frame callback and turns the wakes into wake times;
  // a frame follows only when the runtime then wants one, and it does not
  // run the callback a second time.
  if (runtime_->events.empty() && !drag_out_->has_outcomes()) {
    if (!runtime::poll_wake(*runtime_)) {
      requests_.drain(*runtime_);
      return;
    }
    runtime::hold_callback(*runtime_, true);
  }
  drag_out_->deliver(*runtime_);
  runtime_->frame(0.0, kStep);
  requests_.drain(*runtime_);
}

void WindowHost::no_frame(pacing::NoFrame mode, Instant now) {
  retained_.reset();
  drawing_on_ = false;
  if (mode == pacing::NoFrame::occluded) {
    occluded_ = true;
    idle_ = true;
    if (!launch_callback_fired_) launch_deadline_ = now;
    set_displayed(false);
  }
  next_draw_ = pacing::next_deadline(mode, now, backoff_);
  stats_.counters.skipped += 1;
  run_undrawn();
  if (spec_.present_callback) invoke_host_callback(&*spec_.present_callback, 2, monotonic_now(), std::nullopt, std::nullopt);
}

void WindowHost::confirm_first_present() {
  if (!first_present_done_) return;
  // Its present returned; the frame is on screen once the device has done
  // the work submitted up to it, which a poll that does not wait finds.
  if (swapchain_) swapchain_->context().device->poll(false);
  if (!first_present_done_->load(std::memory_order_acquire)) return;
  first_present_done_.reset();
  first_frame_presented_ = true;
  shared_->first_frame.store(true, std::memory_order_release);
}

WindowHost::FrameDamage WindowHost::frame_damage(const surface::SwapchainTexture& texture, bool direct) {
  // Taken every frame, so that the next frame's damage starts from this one.
  render::Damage screen = renderer_->take_damage();
  // A drawing of the declaration's own, or a new clear colour, changes anything.
  const std::array<float, 4> clear = frame_clear_color();
  if (spec_.draw_hook || drawn_clear_ != clear) screen = render::Damage::everything();
  drawn_clear_ = spec_.draw_hook ? std::nullopt : std::optional(clear);
  const surface::Configuration& c = swapchain_->config();
  render::Damage region = direct ? swapchain_->region_for(texture, screen) : target_ages_.region(0, screen, c.width, c.height);
  // The copy target holds every frame drawn, presented or not.
  if (!direct) target_ages_.presented(0, screen);
  return {.screen = std::move(screen), .region = std::move(region)};
}

bool WindowHost::encode_frame(gpu::vk::CommandEncoder& encoder, const std::shared_ptr<gpu::vk::TextureView>& into,
                              Instant frame_start, double advanced, const render::Damage& region) {
  if (!spec_.draw_hook) {
    render::render_for_surface(*renderer_, encoder, into, straight_alpha_.get(), frame_clear_color(), region);
    return false;
  }
  // The declaration draws the frame itself, into the straight-alpha pass's
  // composition when the surface takes straight alpha.
  const surface::Configuration& c = swapchain_->config();
  const std::shared_ptr<gpu::vk::TextureView>& target = straight_alpha_ ? straight_alpha_->composition() : into;
  const double time = runtime_->start_instant
                          ? std::chrono::duration<double>(frame_start - *runtime_->start_instant).count()
                          : 0.0;
  const bool more = spec_.draw_hook->draw({.gpu = swapchain_->context(),
                                           .encoder = encoder,
                                           .target = target,
                                           .format = *render_format_,
                                           .width = c.width,
                                           .height = c.height,
                                           .time = time,
                                           .advanced = advanced,
                                           .runtime = *runtime_});
  if (straight_alpha_) straight_alpha_->run(encoder, into);
  return more;
}

std::optional<double> WindowHost::display_refresh_hz() const {
  const std::optional<platform::Display> display = window_->current_display();
  const std::optional<std::uint32_t> millihertz =
      display ? platform::display::refresh_millihertz(*display) : std::nullopt;
  return millihertz && *millihertz > 0 ? std::optional<double>(*millihertz / 1000.0) : std::nullopt;
}

void WindowHost::open_trace(Instant frame_start) {
  spec_.trace->open(*runtime_, {.width = runtime_->viewport[0],
                                .height = runtime_->viewport[1],
                                .hz = display_refresh_hz().value_or(60.0),
                                .scale = runtime_->scale,
                                .stats = surface_shared_,
                                .base = frame_start,
                                .feedback = [arrived = present_feedback_] { return std::exchange(*arrived, {}); }});
  trace_start_ = frame_start;
}

bool WindowHost::trace_frame(Instant frame_start, Instant present, bool presented) {
  const auto ms = [](Instant::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  // The surface gives no word of when its image was shown: a frame's present
  // time is the moment its present call returned.
  const std::uint64_t id = next_present_id_++;
  present_feedback_->emplace_back(id, presented ? std::optional<Instant>(present) : std::nullopt);
  // A paced frame is meant to reach the screen one frame period after it
  // starts: the lag of its present is measured from there.
  return spec_.trace->frame(*runtime_, {.t_ms = ms(frame_start - *trace_start_),
                                        .target_ms = ms(frame_start + pacing::frame_period - *trace_start_),
                                        .cpu_ms = ms(present - frame_start),
                                        .present_id = id,
                                        .continuous = drawing_on_});
}

void WindowHost::redraw(EventLoop& loop) {
  // 1. Whatever changed the system tint colours, each frame starts from them.
  overlay::reassert_tint(*runtime_);
  write_text_render_mode();
  if (!window_ || !swapchain_) return;
  // 3 and 4. Nothing reaches the GPU while the window cannot be seen.
  if (!visible_ || occluded_ || minimized()) {
    frame_without_drawing();
    sync(loop);
    return;
  }
  const Instant start = monotonic_now();
  // 5. Waiting for the next attempt after a draw without a frame texture.
  if (next_draw_ && start < *next_draw_ && !watchdog_) {
    sync(loop);
    return;
  }
  // Input is drawn at once; what moves waits for its frame period.
  if (paced_redraw_ && start < *paced_redraw_ && runtime_->events.empty()) {
    sync(loop);
    return;
  }
  paced_redraw_.reset();
  // 6.
  shared_->first_frame.store(false, std::memory_order_release);
  stats_.redraw(true, start);
  step_resize(start);
  apply_size_request();
  // 7. A switched blending reconfigures the surface before anything is drawn.
  if (!switch_blend()) {
    sync(loop);
    return;
  }
  // 8. The report hook hears the display's refresh rate as it is now.
  if (spec_.present_callback) spec_.present_callback->refresh_hz = display_refresh_hz();
  // A drawing of the declaration's own that moves with time steps the frame by the time that passed.
  const bool continuous = runtime_->animating || (spec_.draw_hook && spec_.draw_hook->wants_frame());
  // 9. A redraw that came only from the frame deadline is skipped when it
  // would repeat the retained frame exactly.
  bool ran = false;
  bool wants_another = false;
  if (std::exchange(timer_redraw_, false) && !spec_.draw_hook && !spec_.trace && retained_ && displayed_ &&
      !size_request_) {
    wants_another = run_frame(monotonic_now(), continuous);
    ran = true;
    if (pacing::is_repeat(retained_, frame_facts(), false, monotonic_now())) {
      // The frame repeats the last one, but what it decided of the cursor
      // still reaches the window (the input method follows in the sync).
      apply_cursor();
      stats_.set_pacing(PacingMode{.tag = PacingMode::Tag::idle});
      ++skipped_repeats_;
      if (spec_.present_callback) report_unchanged_frame(&*spec_.present_callback, std::nullopt);
      sync(loop);
      return;
    }
  }
  // 10.
  surface::Acquired acquired = surface::acquire_frame(*swapchain_, 1, stats_, [] { return monotonic_now(); });
  if (auto* none = std::get_if<pacing::NoFrame>(&acquired)) {
    no_frame(*none, monotonic_now());
    sync(loop);
    return;
  }
  auto& texture = static_cast<surface::SwapchainTexture&>(*std::get<std::unique_ptr<surface::FrameTexture>>(acquired));
  // 11.
  const platform::PhysicalSize inner = window_->inner_size();
  if (!displayed_ && inner.width != 0 && inner.height != 0) {
    set_displayed(true);
    runtime_->needs_commit = true;
  }
  // 12.
  if (spec_.trace && !trace_start_) open_trace(start);
  // 13.
  const std::optional<Instant> last_frame = last_frame_;
  if (!ran) wants_another = run_frame(start, continuous);
  backoff_ = pacing::backoff_floor;
  next_draw_.reset();
  // 14. The frame's cursor to the window; the input method follows in the sync.
  apply_cursor();
  // 15 to 20. The frame is drawn into the surface's image itself, or into the
  // render target that is then copied there; a straight-alpha surface gets it
  // through the straight-alpha pass.
  ensure_target();
  std::shared_ptr<gpu::vk::TextureView> into =
      swapchain_->draws_directly() ? swapchain_->begin_direct(texture) : nullptr;
  const bool direct = into != nullptr;
  if (!direct) {
    ensure_copy_target();
    into = target_->view;
  }
  const gpu::GpuContext& context = swapchain_->context();
  gpu::vk::CommandEncoder encoder(context.device, "frame");
  // 18 and 19. What the runtime's frame advanced: its step and catch-up.
  const Instant draw_began = monotonic_now();
  const double advanced = last_frame ? std::max(std::chrono::duration<double>(start - *last_frame).count(), 0.0) : 0.0;
  const FrameDamage damage = frame_damage(texture, direct);
  wants_another = encode_frame(encoder, into, start, std::min(advanced, 0.25), damage.region) || wants_another;
  // 20.
  renderer_->submit(*context.queue, std::move(encoder));
  const std::optional<Instant> submitted =
      spec_.present_callback ? std::optional<Instant>(monotonic_now()) : std::nullopt;
  // 21.
  window_->pre_present_notify();
  const bool presented = direct ? swapchain_->present_direct(texture, damage.screen)
                                : swapchain_->present(texture, target_->texture, damage.screen);
  // 22 and 23.
  const Instant present = monotonic_now();
  if (presented) {
    ++presented_frames_;
    if (!first_frame_presented_ && !first_present_done_) {
      first_present_done_ = std::make_shared<std::atomic<bool>>(false);
      context.device->after_submitted_work(
          [done = first_present_done_](gpu::vk::WorkResult) { done->store(true, std::memory_order_release); });
      // What the process's first frame drew is compiled ahead at the next start.
      gpu::keep_first_frame(renderer_->frame_needs());
    }
    confirm_first_present();
    stats_.presented(present);
    notify_first_present();
    if (spec_.present_callback) {
      report_drawn_frame(&*spec_.present_callback, submitted, std::nullopt, start,
                         std::chrono::duration<double, std::milli>(draw_began - start).count());
    }
    // 24. The frame reached the screen: the interaction it answered ends here.
    std::optional<ClosedInteraction> closed;
    if (auto* timing = dynamic_cast<HostTiming*>(runtime_->services.timing.get()))
      closed = timing->frame_presented(*runtime_, present);
    if (spec_.frame_listener) spec_.frame_listener(*runtime_, closed);
  }
  // 25.
  if (trace_start_ && trace_frame(start, present, presented)) {
    sync(loop);
    loop.exit();
    return;
  }
  // 26. A trace that ends after a number of frames has every frame drawn.
  const bool counting = trace_start_ && spec_.trace->limited();
  // A drawing of the declaration's own keeps a mark of its frame, not its display list.
  idle_ = pacing::retain_frame(retained_, frame_facts(), wants_another, present, presented && !counting,
                               spec_.draw_hook != nullptr);
  drawing_on_ = !idle_ || counting;
  if (drawing_on_) {
    draw_on(start);
    stats_.set_pacing(PacingMode{.tag = PacingMode::Tag::vsync});
  } else {
    stats_.set_pacing(PacingMode{.tag = PacingMode::Tag::idle});
  }
  // 27.
  sync(loop);
}

}  // namespace kelp::windows
