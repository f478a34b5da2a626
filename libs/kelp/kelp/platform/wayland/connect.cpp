#include "kelp/platform/backends.h"

namespace kelp::platform::wayland {

// The Wayland backend fills this in; until then every session falls back to X11.
std::expected<std::unique_ptr<EventLoop>, base::Error> connect() {
  return std::unexpected(base::Error("the Wayland backend is not built in"));
}

}  // namespace kelp::platform::wayland
