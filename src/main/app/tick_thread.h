#pragma once
// The application's tick: a thread that posts the main window's tick (the
// controller's poll among it) and wakes the pill for its update, every 33 ms
// while anything the tick serves moves with time, so that both run at least
// that often then. Otherwise it sleeps until the earliest timed job falls
// due or until the UI thread reports new timed work: everything else that
// can change what the windows show wakes the UI thread itself.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "base/event_signal.h"
#include "kelp/windows/overlay/status.h"
#include "main_window/timed_work.h"

namespace talvo::main {

inline constexpr std::chrono::milliseconds kTickPeriod{33};

// An overlay the application's tick asks for frames: its handle, put here
// once the overlay's host is attached; asking before then does nothing.
class OverlaySlot {
 public:
  void hold(kelp::windows::overlay::OverlayHandle handle);
  // Any thread: the overlay runs its frame hooks at its next frame; a burst
  // of asks wakes it once.
  void request_redraw() const;

 private:
  mutable std::mutex mutex_;
  std::optional<kelp::windows::overlay::OverlayHandle> handle_;
};

// Who has timed work for the tick: the controller (with the store's timers)
// and the main window; each reports its own, the tick serves both.
enum class TickClient : std::uint8_t { Controller, MainWindow };

// When the tick next posts, from what its clients reported and when it last
// posted; none while it sleeps until woken. A tick never follows the last
// one sooner than a period.
std::optional<std::chrono::steady_clock::time_point> next_tick_at(const main_window::TimedWork& work,
                                                                  std::chrono::steady_clock::time_point last_post);

class TickThread {
 public:
  // Starts the thread, ticking until the controller first reports: `every_tick`
  // runs on it at each tick, told whether a timer a client reported fell due
  // (the store's timers are no longer ahead once due, so only the tick knows);
  // stops the program with "failed to spawn thread" when it cannot start.
  explicit TickThread(std::function<void(bool timer_due)> every_tick);
  // Stops the thread and waits for it.
  ~TickThread();
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

  // Any thread: `client`'s timed work as it stands now, replacing what it
  // reported before.
  void report(TickClient client, const main_window::TimedWork& work);
  // A descriptor that, written 8 bytes to (safe in a signal handler), makes
  // the tick post at once.
  int wake_fd() const { return wake_.fd(); }

 private:
  void run();
  // What ends a wait: nothing to post yet, a tick, or a tick for a timer that fell due.
  enum class Woke : std::uint8_t { Replan, Tick, Timer };
  // Sleeps until the next tick, a report or a write to `wake_fd`.
  Woke wait_for_tick();

  std::function<void(bool timer_due)> every_tick_;
  base::EventSignal wake_{"failed to create the tick's eventfd"};     // posts at once
  base::EventSignal changed_{"failed to create the tick's eventfd"};  // a report came: the wait is planned again
  std::mutex mutex_;
  // The controller's first poll comes from the tick: it ticks until the controller first reports.
  std::array<main_window::TimedWork, 2> work_{main_window::TimedWork{.ticking = true}, main_window::TimedWork{}};
  std::chrono::steady_clock::time_point last_post_ = std::chrono::steady_clock::now();
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace talvo::main
