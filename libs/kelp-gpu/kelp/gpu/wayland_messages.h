#pragma once
// libwayland's own messages on standard error, said the program's way. The
// client library writes what it finds wrong (a protocol error, a broken
// connection) as it stands, and a Vulkan layer that looks for a compositor
// writes through it too.

namespace kelp::gpu {

// Routes libwayland's messages: while the process has a Wayland display
// (WAYLAND_DISPLAY), each becomes one line "kelp: Wayland: ..."; without one,
// kelp makes no Wayland connection, and the only libwayland user is the
// loader's device-select layer asking for a compositor that is not there, whose
// complaint ("XDG_RUNTIME_DIR is invalid" when that is unset) is dropped. Called
// before any Wayland connection or Vulkan instance is made; once is enough.
void route_wayland_messages();

}  // namespace kelp::gpu
