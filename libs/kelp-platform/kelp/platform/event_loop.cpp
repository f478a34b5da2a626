/*
 * Picks the display back end from the environment, trying Wayland before X11.
 */
#include "kelp/platform/event_loop.h"

#include <cstdlib>
#include <string_view>

#include "kelp/platform/backends.h"

namespace kelp::platform {
namespace {

// An empty value counts as unset.
bool set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string_view(v) != "";
}

}  // namespace

std::expected<std::unique_ptr<EventLoop>, base::Error> create_event_loop() {
  std::optional<base::Error> wayland_failure;
  if (set("WAYLAND_DISPLAY")) {
    auto loop = wayland::connect();
    if (loop) return loop;
    // Kept so that, if X11 fails too, the error names both causes; when Wayland was not tried,
    // X11's error is returned alone.
    wayland_failure = loop.error();
  }
  auto loop = x11::connect();
  if (loop || !wayland_failure) return loop;
  return std::unexpected(
      base::Error("no display could be opened: Wayland: " + wayland_failure->full() + "; X11: " + loop.error().full()));
}

}  // namespace kelp::platform
