#include "kelp/platform/display_gone.h"

#include <xcb/xcb.h>

#include "base/fd_hung_up.h"
#include "kelp/platform/wayland/connection.h"

namespace kelp::platform {

bool display_gone(const NativeWindowHandle& handle) {
  if (const auto* x11 = std::get_if<XcbWindowHandle>(&handle)) {
    auto* connection = static_cast<xcb_connection_t*>(x11->connection);
    // Like libwayland, xcb learns of a closed connection only at its next read.
    return connection != nullptr &&
           (xcb_connection_has_error(connection) != 0 || base::fd_hung_up(xcb_get_file_descriptor(connection)));
  }
  const auto& way = std::get<WaylandWindowHandle>(handle);
  return way.display != nullptr && wayland::hung_up(static_cast<wl_display*>(way.display));
}

}  // namespace kelp::platform
