#include "kelp/windows/window/host.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/text_render_mode.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/app/run_update.h"
#include "kelp/windows/appearance.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

using runtime::timing::monotonic_now;

std::optional<std::string> WindowShared::take_launch_failure() {
  const std::lock_guard lock(mutex);
  return std::exchange(launch_failure, std::nullopt);
}

std::optional<std::string> WindowShared::launch_failure_text() {
  const std::lock_guard lock(mutex);
  return launch_failure;
}

Points minimum_size(const WindowSpec& spec) {
  Points min = spec.min_size.value_or(Points{420, 400});
  if (spec.max_size) {
    min.width = std::min(min.width, spec.max_size->width);
    min.height = std::min(min.height, spec.max_size->height);
  }
  return min;
}

Points size_within_limits(const WindowSpec& spec, Points size) {
  const Points min = minimum_size(spec);
  size = Points{std::max(size.width, min.width), std::max(size.height, min.height)};
  if (spec.max_size) size = Points{std::min(size.width, spec.max_size->width), std::min(size.height, spec.max_size->height)};
  return size;
}

WindowHost::WindowHost(WindowSpec spec, std::size_t host_index, std::shared_ptr<LoopProxy> proxy,
                       std::optional<AppHandle> app)
    : spec_(std::move(spec)),
      host_index_(host_index),
      proxy_(std::move(proxy)),
      app_(std::move(app)),
      stats_(spec_.key, surface_shared_, monotonic_now()) {
  runtime_ = spec_.make_runtime(spec_.size, 1.0f, spec_.dark.value_or(true));
  // The declared text rendering mode is the text's before any handler runs:
  // a handler's request made before the first frame then holds over the
  // host's later writes of the same mode.
  write_text_render_mode();
  runtime::apply_text_render_mode(*runtime_);
  road_ = dynamic_cast<runtime::paint::PaintRoad*>(runtime_->services.paint.get());
  // The surface takes an sRGB format where one is offered, so frames blend in
  // linear light unless the window asks for linear output; the first commit,
  // made before the window exists, builds its colours for that.
  if (road_) road_->expect_srgb_blend(spec_.linear_output);
  // Links followed in a window open in the desktop's browser; only the tooling records them.
  runtime_->opens_links = true;
  install_host_timing(*runtime_, spec_.telemetry);
  popups_.service = spec_.popups;
  // Frames the runtime asks for (live values, timers set from other threads)
  // reach the loop as redraw wake events of this host.
  runtime_->set_waker([proxy = proxy_, index = host_index_] {
    if (proxy) static_cast<void>(proxy->send(WakeEvent{.kind = WakeKind::redraw, .host = index}));
  });
  set_displayed(false);
  // What is posted to the application wakes this window for its inbox. Once
  // the loop has gone the proxy refuses the event and the wake is dropped.
  if (app_ && proxy_) {
    app_->shared().set_waker([proxy = proxy_, index = host_index_] {
      static_cast<void>(proxy->send(WakeEvent{.kind = WakeKind::inbox, .host = index}));
    });
  }
}

WindowHost::~WindowHost() {
  // GPU objects go before the surface's window and the device that made them.
  release_presentation();
  window_.reset();
}

void WindowHost::release_presentation() {
  target_.reset();
  straight_alpha_.reset();
  renderer_.reset();
  swapchain_.reset();
}

bool WindowHost::owns_window(WindowId id) const { return window_ && window_->id() == id; }

bool WindowHost::apply_appearance() {
  if (window_) appearance_->set_platform_theme(window_->theme());
  std::optional<std::string_view> declared;
  if (spec_.dark) declared = *spec_.dark ? "dark" : "light";
  const bool dark = appearance::is_dark(appearance_, declared);
  if (runtime_->dark == dark) return false;
  runtime_->dark = dark;
  runtime_->needs_commit = true;
  return true;
}

bool WindowHost::minimized() const { return window_ && window_->is_minimized().value_or(false); }

HostStatus WindowHost::status() const {
  const bool exists_visible = window_ && visible_;
  return HostStatus{.last_hidden = hidden_stamp_,
                    .eligible = !closed_ && !spec_.exclude_from_activation,
                    .showing = exists_visible && !minimized(),
                    .minimized = exists_visible && minimized(),
                    .blocks_exit = blocks_exit()};
}

void WindowHost::publish() {
  const bool shown = window_ && visible_ && !closed_;
  shared_->visible.store(shown, std::memory_order_release);
  if (app_) app_->shared().set_main_visible(shown);
}

void WindowHost::request_redraw() {
  if (window_) window_->request_redraw();
}

void WindowHost::set_displayed(bool on) {
  displayed_ = on;
  runtime_->set_active(on);
}

void WindowHost::make_visible_now() {
  window_->set_visible(true);
  window_->focus_window();
  visible_ = true;
  occluded_ = false;
  set_displayed(true);
  if (!idle_) request_redraw();
}

void WindowHost::resumed(EventLoop& loop) {
  if (started_) return;
  if (spec_.menu) {
    // A bar without a way to the UI thread posts its activations to this
    // window's application inbox.
    if (!spec_.menu->post && app_) {
      spec_.menu->post = [app = *app_](native_menu::MenuMessage message) {
        app.send([message = std::move(message)](const el::HandlerStates& states, runtime::Tx& tx) mutable {
          return message(states.primary, tx);
        });
      };
    }
    menu_ = native_menu::NativeMenu::install(spec_.menu, false);
  }
  // What was posted before the window existed runs before it first shows,
  // each message followed by the menu bar it may have changed.
  if (app_) {
    for (AppMessage& message : app_->shared().take_messages()) {
      static_cast<void>(run_update(*runtime_, message));
      sync_menu();
    }
  }
  if (spec_.visible) show(loop, std::nullopt);
  started_ = true;
  if (app_) pump_window(loop, false);
  // The window has its slot in the loop: what its handle is asked from now
  // on reaches it as wake events, after what was asked before.
  take_handle_requests(loop);
  if (proxy_) handle_->attach(proxy_, host_index_);
  publish();
}

bool WindowHost::activate(EventLoop& loop, bool showing) {
  if (!spec_.on_activate || !started_ || closed_) return false;
  if (!app_) {
    runtime::Tx tx;
    const bool handled = spec_.on_activate({.primary = runtime_->state_ref(), .secondary = std::nullopt}, showing, tx);
    apply_tx(std::move(tx));
    if (window_ && visible_) request_redraw();
    publish();
    return handled;
  }
  // The question goes through the inbox, behind what was posted before it;
  // the pump runs at once, so the answer is there when it returns.
  auto answer = std::make_shared<bool>(false);
  app_->shared().append([handler = spec_.on_activate, showing, answer](const el::HandlerStates& states,
                                                                       runtime::Tx& tx) {
    *answer = handler(states, showing, tx);
    return true;
  });
  pump_window(loop, false);
  publish();
  return *answer;
}

void WindowHost::pump_inbox(EventLoop& loop) {
  if (!app_ || !started_ || closed_ || !app_->shared().has_pending()) return;
  pump_window(loop, false);
  publish();
}

void WindowHost::show(EventLoop& loop) {
  if (!started_ || closed_) return;
  show(loop, std::nullopt);
  sync(loop);
  publish();
}

void WindowHost::close_requested(EventLoop&) {
  if (on_exit_done_) return;
  on_exit_done_ = true;
  if (!window_ || !(visible_ || !spec_.hide_on_close)) return;
  if (spec_.on_close) {
    runtime::Tx tx;
    spec_.on_close({.primary = runtime_->state_ref(), .secondary = std::nullopt}, tx);
    apply_tx(std::move(tx));
  }
  runtime_->needs_commit = true;
  requests_.drain(*runtime_);
}

void WindowHost::destroy() {
  close_popups();
  menu_.reset();
}

void WindowHost::request_size(SizeRequest request) {
  SizeRequest merged = size_request_.value_or(SizeRequest{});
  if (request.size) merged.size = request.size;
  merged.centre = merged.centre || request.centre;
  size_request_ = merged;
}

std::unique_ptr<AnyHost> WindowDeclaration::build(HostInputs inputs) {
  std::optional<AppHandle> app;
  if (inputs.primary) app = inputs.handle.app();
  return std::make_unique<WindowHost>(std::move(spec_), inputs.host_index, inputs.handle.proxy(), std::move(app));
}

}  // namespace kelp::windows
