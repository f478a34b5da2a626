#include "main/app/tick_thread.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "base/fatal.h"

namespace talvo::main {
namespace {

using Clock = std::chrono::steady_clock;

// Empties a signal that poll found readable.
void consume_if_woken(const base::EventSignal& signal, const pollfd& fd) {
  if ((fd.revents & POLLIN) != 0) signal.consume();
}

main_window::TimedWork merged(const std::array<main_window::TimedWork, 2>& work) { return work[0].with(work[1]); }

}  // namespace

void OverlaySlot::hold(kelp::windows::overlay::OverlayHandle handle) {
  const std::lock_guard lock(mutex_);
  handle_ = std::move(handle);
}

void OverlaySlot::request_redraw() const {
  std::optional<kelp::windows::overlay::OverlayHandle> handle;
  {
    const std::lock_guard lock(mutex_);
    handle = handle_;
  }
  // Outside the lock: the overlay's waker reaches the event loop.
  if (handle) handle->request_redraw();
}

std::optional<Clock::time_point> next_tick_at(const main_window::TimedWork& work, Clock::time_point last_post) {
  const Clock::time_point soonest = last_post + kTickPeriod;
  if (work.ticking) return soonest;
  if (work.due) return std::max(*work.due, soonest);
  return std::nullopt;
}

TickThread::TickThread(std::function<void(bool timer_due)> every_tick) : every_tick_(std::move(every_tick)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
}

TickThread::~TickThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.signal();
  thread_.join();
}

void TickThread::report(TickClient client, const main_window::TimedWork& work) {
  {
    const std::lock_guard lock(mutex_);
    main_window::TimedWork& held = work_[static_cast<std::size_t>(client)];
    if (held == work) return;
    const std::optional<Clock::time_point> planned = next_tick_at(merged(work_), last_post_);
    held = work;
    // The thread sleeps on the plan it made: only a new plan wakes it.
    if (next_tick_at(merged(work_), last_post_) == planned) return;
  }
  changed_.signal();
}

void TickThread::run() {
  for (;;) {
    const Woke woke = wait_for_tick();
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (woke != Woke::Replan) every_tick_(woke == Woke::Timer);
  }
}

TickThread::Woke TickThread::wait_for_tick() {
  std::optional<Clock::time_point> at;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return Woke::Replan;
    at = next_tick_at(merged(work_), last_post_);
  }
  int timeout = -1;
  if (at) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*at - Clock::now());
    timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
  }
  std::array<pollfd, 2> fds{pollfd{wake_.fd(), POLLIN, 0}, pollfd{changed_.fd(), POLLIN, 0}};
  // A signal that interrupts the wait wrote to `wake_` when it matters: the plan is made again.
  if (::poll(fds.data(), fds.size(), timeout) < 0) return Woke::Replan;
  consume_if_woken(wake_, fds[0]);
  consume_if_woken(changed_, fds[1]);
  const bool woken = (fds[0].revents & POLLIN) != 0;
  const std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  if (!woken && !(at && now >= *at)) return Woke::Replan;
  // A due instant is served by this tick: its client reports the next one
  // from the tick it runs.
  bool timer_due = false;
  for (main_window::TimedWork& work : work_) {
    if (!work.due || *work.due > now) continue;
    work.due.reset();
    timer_due = true;
  }
  last_post_ = now;
  return timer_due ? Woke::Timer : Woke::Tick;
}

}  // namespace talvo::main
