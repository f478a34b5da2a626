#pragma once
// The activation token the desktop handed the program at launch
// ("XDG_ACTIVATION_TOKEN" on Wayland, "DESKTOP_STARTUP_ID" on X11). Both are
// read and removed from the environment once, at program start before any
// thread runs (changing the environment while other threads read it is not
// safe); the first window shown takes the one of its platform.

#include <optional>
#include <string>

namespace kelp::windows::activation {

// Reads both variables into the process's slots and removes them from the
// environment. Call from `main` before starting threads; later calls do nothing.
void read_environment();

// The token for the platform, once: a later call answers none.
std::optional<std::string> take(bool wayland);

}  // namespace kelp::windows::activation
