#include "base/fd_hung_up.h"
#include "kelp/platform/wayland/connection.h"

namespace kelp::platform::wayland {

bool hung_up(wl_display* display) {
  // libwayland learns of a closed socket only when it next reads or writes;
  // the socket itself says so at once, even with events still unread.
  return wl_display_get_error(display) != 0 || base::fd_hung_up(wl_display_get_fd(display));
}

}  // namespace kelp::platform::wayland
