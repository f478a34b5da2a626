#include "main/app/tick_thread.h"

#include <system_error>
#include <utility>

#include "base/fatal.h"

namespace talvo::main {

void WakeSlot::hold(const std::shared_ptr<kelp::runtime::live::WakeHandle>& wake) {
  const std::lock_guard lock(mutex_);
  wake_ = wake;
}

void WakeSlot::wake() const {
  std::shared_ptr<kelp::runtime::live::WakeHandle> wake;
  {
    const std::lock_guard lock(mutex_);
    wake = wake_.lock();
  }
  // Outside the lock: the waker reaches the event loop.
  if (wake) wake->request();
}

TickThread::TickThread(std::function<void()> every_tick) {
  try {
    thread_ = std::thread([this, every_tick = std::move(every_tick)] {
      std::unique_lock lock(mutex_);
      // The wait runs on after a signal interrupts it: only the stop or the period ends it.
      auto next = std::chrono::steady_clock::now() + kTickPeriod;
      while (!stop_.wait_until(lock, next, [this] { return stopping_; })) {
        lock.unlock();
        every_tick();
        lock.lock();
        next = std::chrono::steady_clock::now() + kTickPeriod;
      }
    });
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
}

TickThread::~TickThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  thread_.join();
}

}  // namespace talvo::main
