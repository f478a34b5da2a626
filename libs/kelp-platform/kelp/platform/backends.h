#pragma once
// The backends behind `create_event_loop`, each trying to connect to its
// display server. A backend not built in answers with an error.

#include <expected>
#include <memory>

#include "base/error.h"
#include "kelp/platform/event_loop.h"

namespace kelp::platform {

namespace x11 {
// Connects to the X server named by DISPLAY.
std::expected<std::unique_ptr<EventLoop>, base::Error> connect();
}  // namespace x11

namespace wayland {
// Connects to the compositor named by WAYLAND_DISPLAY.
std::expected<std::unique_ptr<EventLoop>, base::Error> connect();
}  // namespace wayland

}  // namespace kelp::platform
