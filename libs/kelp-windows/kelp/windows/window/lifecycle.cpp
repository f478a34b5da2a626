// Bringing the window up, putting it away, closing it, and keeping the
// platform window in line with what the runtime and the shell asked.

#include <algorithm>
#include <utility>

#include "kelp/pointer/pointer.h"
#include "kelp/runtime/reads/chrome_inset.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/clock.h"
#include "kelp/windows/activation_token.h"
#include "kelp/windows/registry.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/reposition.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

namespace {
constexpr int kSyncPasses = 7;
}

void WindowHost::show(EventLoop& loop, std::optional<std::string> token) {
  bool caught_up = false;
  // 1. A hidden or minimised window catches up before it shows.
  if (window_ && (minimized() || !visible_) && created_once_ && glue::pending_work(*runtime_)) {
    runtime_->needs_commit = true;
    runtime_->frame(0.0, 0.0);
    requests_.drain(*runtime_);
    apply_size_request();
    caught_up = true;
  }
  // 2.
  apply_placement(loop);
  // 3. The launch token serves the first window made; a caller's token wins.
  if (!window_) {
    std::optional<std::string> from_start = activation::take(loop.is_wayland());
    if (!token) token = std::move(from_start);
    const bool active = !(spec_.opens_without_focus && !created_once_);
    create(loop, std::move(token), active);
    if (window_) {
      // The show completes with the first presented frame, or gives up after 2 s.
      const Instant now = runtime::timing::monotonic_now();
      show_pending_ = true;
      watchdog_ = Watchdog{.next_check = now, .deadline = now + std::chrono::seconds(2)};
    }
    return;
  }
  // 4.
  if (!visible_) {
    window_->set_visible(true);
    visible_ = true;
    if (!caught_up) runtime_->needs_commit = true;
  }
  if (minimized()) window_->set_minimized(false);
  occluded_ = false;
  set_displayed(true);
  shared_->first_frame.store(false, std::memory_order_release);
  // 5.
  if (loop.is_wayland()) {
    if (token) {
      window_->activate_with_token(*token);
    } else {
      window_->request_user_attention(false);
    }
  } else {
    window_->focus_window();
  }
  request_redraw();
  publish();
}

void WindowHost::hide() {
  if (window_ && visible_) hidden_stamp_ = next_hidden_stamp();
  minimize_request_ = false;
  show_pending_ = false;
  if (launched_) {
    first_frame_presented_ = true;
    watchdog_.reset();
  }
  set_displayed(false);
  close_popups();
  drop_file_dialogs();
  if (window_) {
    window_->set_ime_allowed(false);
    ime_allowed_ = false;
    if (swapchain_) swapchain_->release();
    window_->set_visible(false);
  }
  visible_ = false;
  retained_.reset();
  modifiers_ = {};
  if (spec_.destroy_when_hidden && window_) {
    target_.reset();
    swapchain_.reset();
    a11y_.close();
    window_.reset();
    shared_->launched.store(false, std::memory_order_release);
  }
  publish();
}

void WindowHost::close(EventLoop& loop) {
  show_pending_ = false;
  if (launched_) {
    first_frame_presented_ = true;
    watchdog_.reset();
  }
  if (!window_ || !(visible_ || !spec_.hide_on_close)) return;
  bool exit_asked = false;
  bool kept_open = false;
  if (spec_.on_close) {
    if (app_) app_->shared().begin_close();
    runtime::Tx tx;
    // The window's close is the application's: its own state, whatever the playground stages.
    spec_.on_close({.primary = runtime_->state_ref(), .secondary = std::nullopt}, tx);
    kept_open = app_ && app_->shared().close_cancelled();
    exit_asked = tx.end_request;
    apply_tx(std::move(tx));
  }
  requests_.drain(*runtime_);
  // The application cancelled the close (a page keeps unsaved text): the
  // window stays open and shows what its hook changed.
  if (kept_open && !exit_asked) {
    runtime_->needs_commit = true;
    return request_redraw();
  }
  set_displayed(false);
  if (exit_asked) {
    close_popups();
    drop_file_dialogs();
    loop.exit();
    return;
  }
  if (spec_.hide_on_close) return hide();
  close_popups();
  drop_file_dialogs();
  pointer::cancel(*runtime_);
  el::Cursor::apply_os(cursor_, window_, std::nullopt, false);
  window_->set_visible(false);
  visible_ = false;
  closed_ = true;
  publish();
}

void WindowHost::command(EventLoop& loop, WindowCommand command) {
  switch (command.kind) {
    case WindowCommand::Kind::show_and_activate: return show(loop, std::move(command.token));
    case WindowCommand::Kind::hide: return hide();
    case WindowCommand::Kind::close: return close(loop);
    case WindowCommand::Kind::show:
      if (!window_) {
        create(loop, std::nullopt, false);
        return;
      }
      window_->set_visible(true);
      visible_ = true;
      if (!minimized()) set_displayed(true);
      request_redraw();
      publish();
      return;
  }
}

void WindowHost::sync(EventLoop& loop) {
  input_method_step();
  // 1. Title, when the view or a handler changed it.
  if (std::exchange(runtime_->title_changed, false)) runtime_->description.title = runtime_->title.value_or("");
  const std::string& title = runtime_->description.title;
  if (window_ && !title.empty() && title != applied_title_) {
    window_->set_title(title);
    applied_title_ = title;
  }
  // 2. Maximise, full screen; a minimise joins the shell's requests.
  apply_window_operations();
  // The size change of whichever frame ran: its motion starts here, and
  // each redraw then moves the window along it.
  take_resize(runtime::timing::monotonic_now());
  // 3. The chrome, when the last apply asked the host to take it again.
  if (window_ && runtime::take_chrome_refresh(*runtime_) &&
      (runtime::reset_window_insets(*runtime_) || glue::pending_work(*runtime_))) {
    request_redraw();
  }
  // 4. The shell's actions, at most seven passes.
  for (int pass = 0; pass < kSyncPasses; ++pass) {
    const ShellAction action = std::exchange(shell_action_, ShellAction::none);
    const bool minimize = std::exchange(minimize_request_, false);
    if (action == ShellAction::close) {
      close(loop);
      if (closed_) return;
    } else if (action == ShellAction::exit) {
      close_popups();
      drop_file_dialogs();
      loop.exit();
      return;
    } else if (minimize && window_ && visible_) {
      window_->set_minimized(true);
    }
    if (loop.exiting()) return;
    if (size_request_) apply_size_request();
    open_popups();
    open_file_dialog();
    if (shell_action_ == ShellAction::none && !minimize_request_) return;
  }
  close_popups();
  drop_file_dialogs();
}

void WindowHost::open_popups() {
  const bool shown = window_ && visible_;
  const bool answered = popups_.answer(*runtime_);
  if (popups_.step(*runtime_, shown, shown) || answered) request_redraw();
}

void WindowHost::close_popups() { popups_.window_gone(*runtime_); }

void WindowHost::apply_size_request() {
  if (!size_request_) return;
  const SizeRequest request = *std::exchange(size_request_, std::nullopt);
  // 2, 3. The size within the window's limits becomes its declared size.
  std::optional<Points> size;
  if (request.size) {
    size = size_within_limits(spec_, *request.size);
    spec_.size = *size;
  }
  if (!window_) return;
  // 4. Where the window is before it changes.
  const std::optional<platform::Display> display = window_->current_display();
  const std::optional<platform::PhysicalPosition> outer = window_->outer_position();
  const platform::PhysicalSize outer_size = window_->outer_size();
  const platform::PhysicalSize inner_size = window_->inner_size();
  // 5.
  std::optional<platform::PhysicalSize> applied;
  if (size) {
    asked_size_ = size;
    applied = window_->request_inner_size(platform::LogicalSize{size->width, size->height});
  }
  // 6. A window that grows stays on its display; Wayland gives no position.
  if (display && outer) {
    const auto f = [](auto v) { return static_cast<float>(v); };
    const PixelPair old_size{f(outer_size.width), f(outer_size.height)};
    PixelPair new_size = old_size;
    if (size) {
      const float scale = window_->scale_factor();
      new_size = {std::max(f(outer_size.width) - f(inner_size.width), 0.0f) + size->width * scale,
                  std::max(f(outer_size.height) - f(inner_size.height), 0.0f) + size->height * scale};
    }
    const std::optional<platform::PhysicalPosition> to =
        reposition({.position = {f(outer->x), f(outer->y)},
                    .size = old_size,
                    .new_size = new_size,
                    .display_position = {f(display->position.x), f(display->position.y)},
                    .display_size = {f(display->size.width), f(display->size.height)},
                    .centre = request.centre});
    if (to) {
      window_->set_outer_position(*to);
      if (apply_position()) request_redraw();
    }
  }
  if (applied) on_resized(*applied);
}

void WindowHost::apply_tx(runtime::Tx tx) {
  runtime_->services.input->effects_apply(*runtime_, tx);
  runtime_->pending_tx.append(std::move(tx));
  runtime_->needs_commit = true;
}

}  // namespace kelp::windows
