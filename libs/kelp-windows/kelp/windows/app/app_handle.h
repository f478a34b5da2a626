#pragma once
// The application handle: a counted reference to the application's shared
// record, cheap to copy and usable from any thread. Workers, menus, shortcut
// back ends and link listeners reach the UI thread only through it.

#include <memory>
#include <utility>

#include "kelp/windows/app/app_shared.h"

namespace kelp::windows {

class AppHandle {
 public:
  // A handle to a new, empty application record without a waker.
  AppHandle() : shared_(std::make_shared<AppShared>()) {}

  // Posts one message and wakes the run loop. A loop that has ended drops
  // the wake; the message stays unrun until the record goes.
  void send(AppMessage message) const;
  // Asks for the main window to be shown and focused; cancels a pending
  // minimise request.
  void activate() const { shared_->activate(); }
  void request_redraw() const { shared_->request_redraw(); }
  // Asks for the main window's inner size, in points (held to its limits),
  // or for its place on its display; the window's next pump applies it.
  void request_size(InnerSize size) const { shared_->request_size(size); }
  void request_placement(overlay::PositionMode placement) const { shared_->request_placement(std::move(placement)); }
  // Asks for the main window to take the keyboard focus, brought to the
  // front, when it shows; unlike `activate`, a hidden window is not shown.
  void request_focus() const { shared_->request_focus(); }
  // Cancels the main window's request under way: a close hook that calls
  // it keeps the window open.
  void clear() const { shared_->clear(); }
  // Marks the application as quitting and asks the run loop to end.
  void request_quit() const { shared_->request_quit(); }

  AppShared& shared() const { return *shared_; }
  std::weak_ptr<AppShared> weak() const { return shared_; }

 private:
  std::shared_ptr<AppShared> shared_;
};

}  // namespace kelp::windows
