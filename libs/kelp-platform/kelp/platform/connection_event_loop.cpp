/*
 * Runs the iteration that display back ends share: pump sleeps through the back end's wait, calls
 * the handler in a fixed order, then flushes and decides whether to end. The back end builds its
 * wait from wait_deadline, sleep_until_readable and waited. Control flow and the exit request are
 * plain members the handler may change during an iteration; they take effect at its end or in the
 * next wait.
 */
#include "kelp/platform/connection_event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace kelp::platform {

ConnectionEventLoop::ConnectionEventLoop() : signal_(std::make_shared<WakeSignal>()) {}

std::expected<void, base::Error> ConnectionEventLoop::run(LoopHandler& handler) {
  while (pump(handler, std::nullopt) == PumpStatus::Continue) {
  }
  if (auto error = connection_error()) return std::unexpected(std::move(*error));
  return {};
}

PumpStatus ConnectionEventLoop::pump(LoopHandler& handler, std::optional<std::chrono::milliseconds> timeout) {
  // After the end, further pumps return at once, so loop_exiting is called only once.
  if (ended_) return PumpStatus::Exited;
  const StartCause cause = wait(timeout);
  handler.new_events(*this, cause);
  if (!started_) {
    started_ = true;
    handler.resumed(*this);
  }
  if (signal_->consume()) handler.woken(*this);
  deliver(handler);
  handler.about_to_wait(*this);
  // Comes after about_to_wait so that requests made there are sent before the next sleep.
  flush();
  if (exit_requested_ || connection_error()) {
    ended_ = true;
    handler.loop_exiting(*this);
    return PumpStatus::Exited;
  }
  return PumpStatus::Continue;
}

std::optional<Instant> ConnectionEventLoop::requested() const {
  if (const auto* until = std::get_if<WaitUntil>(&flow_)) return until->until;
  return std::nullopt;
}

std::optional<Instant> ConnectionEventLoop::earlier(std::optional<Instant> a, std::optional<Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

std::optional<Instant> ConnectionEventLoop::wait_deadline(Instant start,
                                                          std::optional<std::chrono::milliseconds> timeout) const {
  const std::optional<Instant> asked = requested();
  if (!timeout) return asked;
  return earlier(asked, start + *timeout);
}

StartCause ConnectionEventLoop::waited(Instant start) const {
  const std::optional<Instant> asked = requested();
  // Judged by the clock, not by what ended the poll: input arriving just as the deadline passes
  // still counts as the timer.
  if (asked && now() >= *asked) return TimerReached{.start = start, .requested = *asked};
  return WaitCancelled{.start = start, .requested = asked};
}

short ConnectionEventLoop::sleep_until_readable(int connection_fd, std::optional<Instant> deadline) const {
  pollfd fds[2] = {{connection_fd, POLLIN, 0}, {signal_->fd(), POLLIN, 0}};
  while (true) {
    int ms = -1;
    if (deadline) {
      // Rounding up turns 0.4 ms left into 1, not 0, which would wake the loop early and make it
      // spin. After a signal the remainder is computed afresh.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()).count();
      ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    }
    const int n = ::poll(fds, 2, ms);
    if (n >= 0 || errno != EINTR) break;
  }
  return fds[0].revents;
}

}  // namespace kelp::platform
