#include <poll.h>

#include "kelp/platform/wayland/connection.h"

namespace kelp::platform::wayland {

bool hung_up(wl_display* display) {
  if (wl_display_get_error(display) != 0) return true;
  // libwayland learns of a closed socket only when it next reads or writes;
  // the socket itself says so at once, even with events still unread.
  pollfd fd{.fd = wl_display_get_fd(display), .events = POLLRDHUP, .revents = 0};
  if (::poll(&fd, 1, 0) < 0) return false;
  return (fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace kelp::platform::wayland
