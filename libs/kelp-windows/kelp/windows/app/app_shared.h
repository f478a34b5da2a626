#pragma once
// The record that the UI thread and every application handle share: the
// inbox of posted messages and of the requests made of the main window, and
// the run loop's waker. Posting holds the inbox lock for one append; the
// waker runs with no lock held, so a message never waits for the loop.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/poison_lock.h"
#include "kelp/windows/app/app_message.h"
#include "kelp/windows/overlay/placement.h"

namespace kelp::windows {

// A pending request to show and focus the main window, with the desktop's
// activation token when the request came with one.
struct Activation {
  std::optional<std::string> token;
};

// A window size asked for, in points.
struct InnerSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const InnerSize&) const = default;
};

// The requests of the inbox; an empty value asks for nothing.
struct AppRequests {
  std::optional<Activation> activation;
  std::optional<overlay::PositionMode> placement;
  std::optional<InnerSize> size;
  bool focus = false;
  bool minimize = false;
  bool quit = false;
  bool redraw = false;
};

// The window request under way: a close of the main window while its close
// hook runs, which the application may cancel.
enum class PendingWindowRequest : std::uint8_t { none, close, cancelled };

// Everything the inbox holds.
struct AppInbox {
  std::vector<AppMessage> messages;
  AppRequests requests;
  PendingWindowRequest pending = PendingWindowRequest::none;
};

class AppShared {
 public:
  using Waker = std::function<void()>;

  // Any thread. Appends a message without waking the loop.
  void append(AppMessage message);
  // Any thread. Calls the installed waker, if any, with no lock held.
  void wake();
  // The run loop installs its waker, replacing an earlier one, and wakes it
  // at once so that work posted before the loop started is noticed.
  void set_waker(Waker waker);

  // Any thread: the requests the handle makes.
  void activate();
  void request_redraw();
  void request_quit();
  // A new inner size, or a new place on the window's display, for the main
  // window; each replaces an earlier one of its kind not yet taken.
  void request_size(InnerSize size);
  void request_placement(overlay::PositionMode placement);
  // Brings the main window to the front with the keyboard focus when it
  // shows; a hidden window stays hidden.
  void request_focus();
  // Cancels the window request under way (a close whose hook is running), so
  // that the window stays open; with none under way nothing changes.
  void clear();

  // UI thread, the main window host around its close hook: marks the close
  // under way, then ends it, answering whether the application cancelled it.
  void begin_close();
  bool close_cancelled();

  // UI thread. The messages in posting order; the inbox keeps an empty list.
  std::vector<AppMessage> take_messages();
  // UI thread. Every request, leaving the messages.
  AppRequests take_window_requests();
  // A message or a request the main window acts on is waiting; quit and
  // redraw requests are not counted.
  bool has_pending();

  // The main window host writes after each of its steps whether the window
  // exists, shows and is not closing.
  void set_main_visible(bool visible) { main_visible_.store(visible ? 1 : 0, std::memory_order_release); }
  bool quitting() const { return quitting_.load(std::memory_order_acquire) == 1; }

 private:
  base::PoisonLock<AppInbox> inbox_;
  base::PoisonLock<std::shared_ptr<const Waker>> waker_;
  std::atomic<std::uint8_t> main_visible_{0};
  std::atomic<std::uint8_t> quitting_{0};
};

}  // namespace kelp::windows
