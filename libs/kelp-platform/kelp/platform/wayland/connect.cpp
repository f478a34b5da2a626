/*
 * Opens the default compositor connection and gives it to a new event loop, or passes on the
 * error.
 */
#include "kelp/platform/backends.h"
#include "kelp/platform/wayland/event_loop.h"

namespace kelp::platform::wayland {

std::expected<std::unique_ptr<EventLoop>, base::Error> connect() {
  auto connection = Connection::open();
  if (!connection) return std::unexpected(connection.error());
  return std::make_unique<WaylandEventLoop>(std::move(*connection));
}

}  // namespace kelp::platform::wayland
