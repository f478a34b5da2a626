/*
 * Opens the X connection before building the event loop around it, so a failed connection returns
 * its error and no loop is made.
 */
#include "kelp/platform/backends.h"
#include "kelp/platform/x11/event_loop.h"

namespace kelp::platform::x11 {

std::expected<std::unique_ptr<EventLoop>, base::Error> connect() {
  auto connection = Connection::open();
  if (!connection) return std::unexpected(connection.error());
  return std::make_unique<X11EventLoop>(std::move(*connection));
}

}  // namespace kelp::platform::x11
