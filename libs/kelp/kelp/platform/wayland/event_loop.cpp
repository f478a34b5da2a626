/*
 * Runs the loop one pump at a time: sleep and read the socket, tell the handler why it woke, then
 * deliver wakes, key repeats, window events and redraws. The connection holds the queues that the
 * steps share, and the control flow and key repeat set how long the sleep may last. An exit
 * request or a broken connection takes effect at the end of an iteration.
 */
#include "kelp/platform/wayland/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "kelp/platform/wayland/cursor.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<Instant> requested(const ControlFlow& flow) {
  if (const auto* until = std::get_if<WaitUntil>(&flow)) return until->until;
  return std::nullopt;
}

// An absent time means no limit, so the other one wins.
std::optional<Instant> earlier(std::optional<Instant> a, std::optional<Instant> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

WaylandEventLoop::WaylandEventLoop(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)), signal_(std::make_shared<WakeSignal>()) {}

std::optional<Display> WaylandEventLoop::primary_display() const {
  const auto displays = connection_->displays();
  if (displays.empty()) return std::nullopt;
  return displays.front();
}

std::expected<std::shared_ptr<PlatformWindow>, base::Error> WaylandEventLoop::create_window(
    const WindowAttributes& attributes) {
  auto window = WaylandWindow::create(connection_, attributes);
  if (!window) return std::unexpected(window.error());
  return std::shared_ptr<PlatformWindow>(std::move(*window));
}

std::expected<el::cursor::CursorHandle, std::string> WaylandEventLoop::create_custom_cursor(
    const pixels::RgbaImage& image, el::cursor::PixelPoint hotspot) {
  auto cursor = WaylandCursor::create(connection_, image, hotspot);
  if (!cursor) return std::unexpected(cursor.error());
  return el::cursor::CursorHandle(std::move(*cursor));
}

std::expected<void, base::Error> WaylandEventLoop::run(LoopHandler& handler) {
  // Without a timeout, the control flow and key repeat alone bound each sleep.
  while (pump(handler, std::nullopt) == PumpStatus::Continue) {
  }
  if (broken()) return std::unexpected(base::Error("the Wayland compositor broke the connection"));
  return {};
}

// Display errors are fatal in libwayland, so once this is true it stays true.
bool WaylandEventLoop::broken() const { return wl_display_get_error(connection_->display()) != 0; }

void WaylandEventLoop::read_socket(std::optional<Instant> deadline) {
  wl_display* display = connection_->display();
  // Events already queued would not wake poll(): dispatch them first.
  while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
  // Requests must leave before the sleep, or the compositor could not answer them.
  wl_display_flush(display);
  pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {signal_->fd(), POLLIN, 0}};
  // Work already queued on the connection would not make either descriptor readable, so sleeping
  // would delay it.
  const bool may_sleep = !connection_->has_work() && !broken();
  while (true) {
    int ms = 0;
    if (may_sleep) {
      ms = -1;
      if (deadline) {
        // Rounded up, since a remainder of 0.4 ms cut to 0 would wake before the deadline. It is
        // recomputed after each EINTR, so signals do not lengthen the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
      }
    }
    const int n = ::poll(fds, 2, ms);
    if (n >= 0 || errno != EINTR) break;
  }
  // The prepared read must be ended by either reading or cancelling. Errors and hang-ups go to the
  // read, which records them for broken().
  if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
    wl_display_read_events(display);
  } else {
    wl_display_cancel_read(display);
  }
  wl_display_dispatch_pending(display);
}

StartCause WaylandEventLoop::wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!started_) {
    // A deadline of now makes the first iteration read without sleeping.
    read_socket(Clock::now());
    return InitCause{};
  }
  const Instant start = Clock::now();
  if (std::holds_alternative<Poll>(flow_)) {
    read_socket(start);
    return PollCause{};
  }
  // Kept apart from the deadline: waking for the caller's timeout or a key repeat is not the timer
  // the handler asked for, and reports WaitCancelled.
  const std::optional<Instant> asked = requested(flow_);
  std::optional<Instant> deadline = asked;
  if (timeout) deadline = earlier(deadline, start + *timeout);
  if (connection_->repeat.key) deadline = earlier(deadline, connection_->repeat.next);
  read_socket(deadline);
  const Instant now = Clock::now();
  if (asked && now >= *asked) return TimerReached{.start = start, .requested = *asked};
  return WaitCancelled{.start = start, .requested = asked};
}

void WaylandEventLoop::repeat_keys() {
  Connection& c = *connection_;
  KeyRepeat& r = c.repeat;
  if (!r.key || r.rate <= 0) return;
  const Instant now = Clock::now();
  const auto interval = std::chrono::microseconds(1'000'000 / r.rate);
  // Advancing from the due time keeps the rate steady after a late wake. At 25 a second the
  // interval is 40 ms, so waking 100 ms late delivers the repeats due at 0, 40 and 80 ms.
  while (r.key && now >= r.next) {
    c.deliver(r.window, KeyboardInput{.event = c.keyboard.key(*r.key, KeyState::Pressed, true), .synthetic = false});
    r.next += interval;
  }
}

PumpStatus WaylandEventLoop::pump(LoopHandler& handler, std::optional<std::chrono::milliseconds> timeout) {
  // Once ended, further calls return without touching the handler, so loop_exiting is sent only
  // once.
  if (ended_) return PumpStatus::Exited;
  const StartCause cause = wait(timeout);
  handler.new_events(*this, cause);
  if (!started_) {
    started_ = true;
    handler.resumed(*this);
  }
  if (signal_->consume()) handler.woken(*this);
  repeat_keys();
  // Handlers may create or drop windows and request redraws: take each batch,
  // deliver it, and look again, so that what they cause in turn comes too.
  for (auto batch = connection_->take_deliveries(); !batch.empty(); batch = connection_->take_deliveries()) {
    for (const auto& [id, event] : batch) handler.window_event(*this, id, event);
  }
  // Taken once, after the window events, so a redraw requested while drawing waits for a later
  // iteration. The handler may have dropped the window since, hence the lookup.
  for (const WindowId id : connection_->take_redraws()) {
    if (connection_->window(id) != nullptr) handler.window_event(*this, id, RedrawRequested{});
  }
  handler.about_to_wait(*this);
  wl_display_flush(connection_->display());
  if (exit_requested_ || broken()) {
    ended_ = true;
    handler.loop_exiting(*this);
    return PumpStatus::Exited;
  }
  return PumpStatus::Continue;
}

}  // namespace kelp::platform::wayland
