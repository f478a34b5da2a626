#include "kelp/windows/overlay/host.h"

#include <algorithm>
#include <utility>

#include "kelp/pointer/pointer.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/app/app_link.h"
#include "kelp/windows/handle.h"
#include "kelp/windows/overlay/layer_window.h"
#include "kelp/windows/overlay/xwayland_surface.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows::overlay {

using runtime::timing::monotonic_now;

// Window focus and hidden events, file answers and keys reach a hidden
// overlay's handlers; pointer input waits for the next show.
bool OverlayHost::hidden_delivery_pending() const {
  using K = runtime::EventKind;
  return std::ranges::any_of(runtime_->events.records(), [](const runtime::QueuedEvent& q) {
    const K k = q.event.kind;
    return k == K::window_focus || k == K::key_press || k == K::file_drop || k == K::key || k == K::key_release ||
           k == K::file_dialog_result;
  });
}

OverlayHost::OverlayHost(OverlaySpec spec)
    : spec_(std::move(spec)),
      stats_(spec_.name, surface_shared_, monotonic_now()),
      size_{spec_.declared.width, spec_.declared.height},
      last_frame_at_(monotonic_now()) {
  runtime_ = spec_.make_runtime(size_, 1.0f);
  runtime_->description.transparent = true;
  // Links followed in an overlay open in the desktop's browser.
  runtime_->opens_links = true;
  // An overlay shows no file dialogs: its handlers' requests are refused.
  runtime_->input.dialogs.overlay = true;
  // Its menus are drawn on its own surface, over its view.
  popups_.service = show_menus(*runtime_, spec_.menu_theme);
  // Its first frames, the prewarm's among them, draw text in its mode, which
  // is the text's before any handler runs, so that a handler's request made
  // before the first frame holds over it.
  write_text_render_mode();
  runtime::apply_text_render_mode(*runtime_);
  road_ = dynamic_cast<runtime::paint::PaintRoad*>(runtime_->services.paint.get());
  // An overlay's surface takes an sRGB format, so its frames blend in linear
  // light: the frames it runs before its renderer exists build that view.
  if (road_) road_->expect_srgb_blend(false);
  // An overlay's interaction ends at its next frame: its host reports no present.
  install_host_timing(*runtime_, spec_.telemetry);
  observe_pointer_ = spec_.observe_pointer;
  allow_xwayland_ = spec_.allow_xwayland;
  input_mode_ = spec_.input;
  runtime_->set_active(false);
}

OverlayHost::~OverlayHost() {
  // What the application reads of the overlay is neutral once it is gone,
  // and its GPU objects wait for the next overlay or window to take them.
  status_->reset();
  park_now();
  // The rest goes before the window and the device that made them.
  target_.reset();
  surface_.reset();
  renderer_.reset();
  companion_.reset();
  pending_window_.reset();
}

const std::shared_ptr<platform::PlatformWindow>& OverlayHost::window() const {
  return surface_ ? surface_->window : pending_window_;
}

void OverlayHost::attach(AppLink& app, std::size_t host_index) {
  // Frames the runtime asks for and the application's requests both reach the
  // loop as wake events of kind 1 addressed to this host.
  std::shared_ptr<LoopProxy> proxy = app.proxy();
  auto wake = std::make_shared<const std::function<void()>>([proxy, host_index] {
    if (proxy) static_cast<void>(proxy->send(WakeEvent{.kind = WakeKind::inbox, .host = host_index}));
  });
  if (proxy) handle_->attach(proxy, host_index);
  runtime_->set_waker([wake] { (*wake)(); });
  waker_ = wake;
  status_->set_waker(wake);
  if (std::function<void(OverlayHandle)> on_attach = std::exchange(spec_.on_attach, nullptr)) {
    on_attach(OverlayHandle(status_));
  }
  (*wake)();
}

void OverlayHost::new_events(EventLoop&, const WakeCause& cause) {
  stats_.counters.loop_turns += 1;
  if (std::holds_alternative<TimerReached>(cause) || std::holds_alternative<PollWake>(cause))
    stats_.counters.wakes += 1;
  if (const auto* timer = std::get_if<TimerReached>(&cause); timer && timer->requested > timer->start) {
    stats_.woken_since_redraw = true;
  }
  const Instant now = monotonic_now();
  static_cast<void>(stats_.report(now));
  if (std::holds_alternative<WaitCancelled>(cause) || std::holds_alternative<InitWake>(cause)) return;
  if (park_deadline_ && *park_deadline_ <= now && !shown_) {
    park_deadline_.reset();
    park_gpu();
  }
  const std::optional<Instant> frame = pacing::frame_deadline(glue::times(*runtime_));
  if (frame && *frame <= now) {
    if (!shown_ || (retry_deadline_ && *retry_deadline_ > now)) {
      tick(now);
    } else {
      if (idle_ && !frame_needed_) timer_wake_ = true;
      frame_needed_ = true;
    }
  }
  if (retry_deadline_ && *retry_deadline_ <= now) {
    retry_deadline_.reset();
    frame_needed_ = true;
  }
}

std::optional<Instant> OverlayHost::next_wake() {
  std::optional<Instant> wake = pacing::frame_deadline(glue::times(*runtime_));
  const auto earliest = [&](const std::optional<Instant>& other) {
    if (other && (!wake || *other < *wake)) wake = other;
  };
  if (shown_) {
    earliest(retry_deadline_);
    earliest(paced_frame_);
  } else {
    earliest(park_deadline_);
  }
  if (creation_held_) earliest(creation_wait_end());
  return wake;
}

void OverlayHost::resumed(EventLoop& loop) { sync(loop); }

void OverlayHost::user_event(EventLoop& loop, WakeEvent event) {
  stats_.woken_since_redraw = true;
  if (event.kind == WakeKind::inbox) sync(loop);
}

xwayland::XWaylandWindow* OverlayHost::xwayland_window() const {
  auto* x = surface_ ? dynamic_cast<XWaylandSurface*>(surface_->window.get()) : nullptr;
  return x != nullptr ? &x->x11() : nullptr;
}

bool OverlayHost::is_layer() const { return surface_ && dynamic_cast<LayerWindow*>(surface_->window.get()) != nullptr; }

bool OverlayHost::owns_window(WindowId id) const {
  // A layer surface receives no window events through the registry.
  const std::shared_ptr<platform::PlatformWindow>& w = window();
  return w && !is_layer() && w->id() == id;
}

bool OverlayHost::step(EventLoop& loop) {
  // A held first creation goes on once the surface it waited for presented.
  if (creation_held_ && !creation_wait_end()) create_or_hold(loop, Visibility::Unchanged);
  // Accessibility: drain the adapter's requests and hand it the update in one
  // call; a queued request needs a frame.
  bool asked = false;
  if (surface_ && waker_) {
    a11y_.open(spec_.name);
    asked = a11y_.handle_and_push(*runtime_, spec_.name);
  } else {
    a11y_.close();
  }
  if (asked) {
    frame_needed_ = true;
    idle_ = false;
  }
  if (shown_) {
    observed_pointer(loop);
    step_resize(loop);
    const bool more = draw();
    take_resize(loop);
    apply_cursor();
    return more || asked || resizing();
  }
  if (hidden_delivery_pending()) tick(monotonic_now());
  // A hidden overlay moves no further until it is shown again.
  take_resize(loop);
  return draw() || asked;
}

}  // namespace kelp::windows::overlay
