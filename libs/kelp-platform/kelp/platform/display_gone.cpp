#include "kelp/platform/display_gone.h"

#include <xcb/xcb.h>

#include "kelp/platform/wayland/connection.h"

namespace kelp::platform {

bool display_gone(const NativeWindowHandle& handle) {
  if (const auto* x11 = std::get_if<XcbWindowHandle>(&handle)) {
    return x11->connection != nullptr && xcb_connection_has_error(static_cast<xcb_connection_t*>(x11->connection)) != 0;
  }
  const auto& way = std::get<WaylandWindowHandle>(handle);
  return way.display != nullptr && wayland::hung_up(static_cast<wl_display*>(way.display));
}

}  // namespace kelp::platform
