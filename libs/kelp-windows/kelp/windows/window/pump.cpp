// The main window's intake of what reached the application from outside the
// window's own events: the clipboard answers of its handle, the pop-up menus'
// answers, and the messages and requests posted through the application
// handle. Messages run against the window's runtime in posting order; the
// requests are applied to the platform window; a frame is asked for only when
// the step changed something.

#include <utility>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/windows/app/run_update.h"
#include "kelp/windows/window/host.h"
#include "kelp/windows/window/runtime_glue.h"

namespace kelp::windows {

bool WindowHost::run_messages() {
  bool changed = false;
  // Taken in one lock and run without it: a message may post again, and what
  // it posts waits for the next pump, which its own wake asked for.
  for (AppMessage& message : app_->shared().take_messages()) changed |= run_update(*runtime_, message);
  return changed;
}

void WindowHost::merge_wakes() { runtime::hold_callback(*runtime_, false); }

void WindowHost::take_handle_requests(EventLoop& loop) {
  // Requests made through the window's handle before it was attached to the
  // loop are the window's own to apply; once attached they come as wake events.
  for (WakeEvent& event : handle_->take_pending()) user_event(loop, std::move(event));
}

bool WindowHost::has_work() const { return glue::pending_work(*runtime_) || handle_->has_pending(); }

void WindowHost::quit_from_pump(EventLoop& loop) {
  // The window goes with the loop: its menus are dismissed, and a dialog
  // still open is dropped without an answer while the dialogs' callbacks
  // still hear one.
  close_popups();
  drop_file_dialogs();
  loop.exit();
}

bool WindowHost::pump_is_busy(const PumpFacts& facts, const AppRequests& taken) const {
  if (facts.intake_changed || facts.messages_changed) return true;
  if (drag_out_->has_outcomes()) return true;
  // Unfinished work waits for a frame. A wake that finds the inbox empty (an
  // earlier pump ran what it was sent for) is not work of its own: an empty
  // wake of an idle window draws nothing.
  if (!facts.messages_ran && facts.work_before) return true;
  if (taken.redraw) return true;
  if (taken.activation || taken.focus || taken.minimize || taken.size || taken.placement) return true;
  if (!facts.work_before && has_work()) return true;
  return spec_.animating && spec_.animating();
}

void WindowHost::apply_app_requests(EventLoop& loop, AppRequests taken) {
  // Size and placement cancel each other; the later one of this pump wins.
  if (taken.size) {
    placement_.reset();
    request_size(SizeRequest{.size = Points{static_cast<float>(taken.size->width),
                                            static_cast<float>(taken.size->height)}});
    apply_size_request();
  }
  if (taken.placement) {
    size_request_.reset();
    set_placement(loop, std::move(*taken.placement));
  }
  if (taken.activation) show(loop, std::move(taken.activation->token));
  if (taken.focus && window_ && visible_) {
    if (minimized()) window_->set_minimized(false);
    window_->focus_window();
  }
  minimize_request_ = minimize_request_ || taken.minimize;
}

void WindowHost::sync_menu() {
  if (menu_) menu_->sync();
}

void WindowHost::pump_window(EventLoop& loop, bool from_wake) {
  if (!app_) return;
  PumpFacts facts{.from_wake = from_wake, .work_before = has_work()};
  // The handle's clipboard answers, the pop-up menus' answers and a file
  // dialog that finished.
  facts.intake_changed = requests_.deliver(*runtime_);
  facts.intake_changed = popups_.answer(*runtime_) || facts.intake_changed;
  facts.intake_changed = poll_file_dialog() || facts.intake_changed;
  sync_menu();
  // Each message may change the menus: the bar is published again after each.
  std::vector<AppMessage> messages = app_->shared().take_messages();
  facts.messages_ran = !messages.empty();
  for (AppMessage& message : messages) {
    facts.messages_changed = run_update(*runtime_, message) || facts.messages_changed;
    sync_menu();
  }
  messages.clear();
  AppRequests taken = app_->shared().take_window_requests();
  const bool busy = pump_is_busy(facts, taken);

  bool settled = false;
  if (from_wake && busy) {
    merge_wakes();
    if (taken.quit) return quit_from_pump(loop);
    if (!loop.exiting() && !(window_ && visible_)) {
      // A window that does not show still settles what the step asked for.
      // An activation shows the window first: the minimise waits for it.
      const bool held_minimize = taken.activation && std::exchange(minimize_request_, false);
      sync(loop);
      minimize_request_ = minimize_request_ || held_minimize;
      settled = true;
    }
  }
  if (taken.quit) return quit_from_pump(loop);
  if (loop.exiting()) return;
  apply_app_requests(loop, std::move(taken));
  sync(loop);
  if (loop.exiting() || closed_) return;

  const bool work = has_work();
  if (window_ && visible_ && (busy || work)) {
    if (!minimized()) return request_redraw();
    // A minimised window gets no redraw from the platform: its frame runs now.
    redraw(loop);
    sync(loop);
    return;
  }
  if (!settled) merge_wakes();
}

}  // namespace kelp::windows
