/*
 * Drives one Wayland connection from the thread that runs the loop. wait reads the socket,
 * sleeping in poll() when nothing is pending, and libwayland's listeners queue window events on
 * the connection; deliver then adds due key repeats and drains that queue into the handler,
 * redraws last. The connection is shared with the windows and cursors made here.
 */
#include "kelp/platform/wayland/event_loop.h"

#include <poll.h>

#include "kelp/platform/wayland/cursor.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {

// reader_ is built from connection_, so connection_ has to stay declared before it.
WaylandEventLoop::WaylandEventLoop(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection)), reader_(connection_->display(), waker()) {}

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

std::optional<base::Error> WaylandEventLoop::connection_error() const {
  if (!broken()) return std::nullopt;
  return base::Error("the Wayland compositor broke the connection");
}

bool WaylandEventLoop::broken() const { return hung_up(connection_->display()); }

// A deadline of now() makes this a check without sleeping. A successful prepare_read must be
// paired with read_events or cancel_read, since other threads reading the same display wait for
// it.
void WaylandEventLoop::read_socket(std::optional<Instant> deadline) {
  wl_display* display = connection_->display();
  // Events already queued would not wake poll(): dispatch them first.
  while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
  // Requests still buffered here would leave the compositor with nothing to answer while this
  // thread sleeps.
  wl_display_flush(display);
  const bool may_sleep = !connection_->has_work() && !broken();
  const short events = sleep_until_readable(wl_display_get_fd(display), may_sleep ? deadline : now());
  // Errors and hang-ups also go through read_events, which is how libwayland comes to record them.
  if ((events & (POLLIN | POLLERR | POLLHUP)) != 0) {
    wl_display_read_events(display);
  } else {
    wl_display_cancel_read(display);
  }
  wl_display_dispatch_pending(display);
}

StartCause WaylandEventLoop::wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!started()) {
    read_socket(now());
    return InitCause{};
  }
  const Instant start = now();
  if (polling()) {
    read_socket(start);
    return PollCause{};
  }
  std::optional<Instant> deadline = wait_deadline(start, timeout);
  // A held key has to end the sleep when its next repeat is due, even if no event arrives.
  if (connection_->repeat.key) deadline = earlier(deadline, connection_->repeat.next);
  read_socket(deadline);
  return waited(start);
}

void WaylandEventLoop::repeat_keys() {
  Connection& c = *connection_;
  KeyRepeat& r = c.repeat;
  if (!r.key || r.rate <= 0) return;
  const Instant at = now();
  const auto interval = std::chrono::microseconds(1'000'000 / r.rate);
  // A late wake-up is made good: at 25 repeats a second the interval is 40 ms, so being 100 ms
  // late delivers three presses and leaves next 20 ms ahead. The key is tested again on each
  // round, as is the time.
  while (r.key && at >= r.next) {
    c.deliver(r.window, KeyboardInput{.event = c.keyboard.key(*r.key, KeyState::Pressed, true), .synthetic = false});
    r.next += interval;
  }
}

void WaylandEventLoop::deliver(LoopHandler& handler) {
  repeat_keys();
  // Handlers may create or drop windows and request redraws: take each batch,
  // deliver it, and look again, so that what they cause in turn comes too.
  for (auto batch = connection_->take_deliveries(); !batch.empty(); batch = connection_->take_deliveries()) {
    for (const auto& [id, event] : batch) handler.window_event(*this, id, event);
  }
  // Redraws come after the events, so a window draws with what those events changed. A handler may
  // have dropped the window since it asked, hence the lookup.
  for (const WindowId id : connection_->take_redraws()) {
    if (connection_->window(id) != nullptr) handler.window_event(*this, id, RedrawRequested{});
  }
}

void WaylandEventLoop::flush() { wl_display_flush(connection_->display()); }

}  // namespace kelp::platform::wayland
