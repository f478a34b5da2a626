/*
 * Runs one thread that polls the display's socket and a stop signal, reads what arrives into the
 * event queues and wakes the loop, until stopped or the connection fails.
 */
#include "kelp/platform/wayland/socket_reader.h"

#include <poll.h>
#include <pthread.h>

#include <cerrno>

namespace kelp::platform::wayland {

SocketReader::SocketReader(wl_display* display, Waker waker)
    : display_(display), waker_(std::move(waker)), queue_(wl_display_create_queue(display)) {
  thread_ = std::thread([this] { run(); });
}

SocketReader::~SocketReader() {
  stop_.signal();
  thread_.join();
  // Destroyed after the join, since the thread prepares its reads on this queue.
  wl_event_queue_destroy(queue_);
}

void SocketReader::run() {
  pthread_setname_np(pthread_self(), "kelp-wl-read");
  while (wl_display_prepare_read_queue(display_, queue_) == 0) {
    pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
    const int n = ::poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) {
      // A prepared read must end in a read or a cancel, or other threads reading the display would
      // wait forever.
      wl_display_cancel_read(display_);
      continue;
    }
    if (n < 0 || (fds[1].revents & POLLIN) != 0 || (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
      wl_display_cancel_read(display_);
      return;
    }
    // Whatever the read brings, the loop's thread dispatches; a failed read
    // breaks the connection, which the loop then reports.
    const bool read = wl_display_read_events(display_) == 0;
    static_cast<void>(waker_.wake());
    if (!read) return;
  }
}

}  // namespace kelp::platform::wayland
