#pragma once
// Which desktop session the application integrates with.

namespace talvo::platform {

// True when WAYLAND_DISPLAY is set and not empty, or XDG_SESSION_TYPE is
// "wayland" in any ASCII case. Read afresh on every call.
bool session_is_wayland();

}  // namespace talvo::platform
