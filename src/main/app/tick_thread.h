#pragma once
// The application's tick: a thread that, every 33 ms while the application
// runs, posts the main window's tick and wakes the pill for its update, so
// that both run at least that often whatever else wakes them.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "kelp/runtime/live/wake_handle.h"

namespace talvo::main {

inline constexpr std::chrono::milliseconds kTickPeriod{33};

// The runtime a thread other than the UI thread wakes: the UI thread puts
// the runtime's current wake handle here (a host may replace it), the other
// thread wakes whatever it holds.
class WakeSlot {
 public:
  void hold(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake);
  void wake() const;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<kelp::runtime::live::WakeHandle> wake_;
};

class TickThread {
 public:
  // Starts the thread: `every_tick` runs on it once per period; stops the
  // program with "failed to spawn thread" when it cannot start.
  explicit TickThread(std::function<void()> every_tick);
  // Stops the thread and waits for it.
  ~TickThread();
  TickThread(const TickThread&) = delete;
  TickThread& operator=(const TickThread&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace talvo::main
