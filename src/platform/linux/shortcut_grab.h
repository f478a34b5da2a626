#pragma once
// Whether the X11 shortcut listener holds the keyboard: from the press of one of
// its shortcuts until it lets the keyboard go. Keys synthesised meanwhile would
// reach the listener instead of the focused window, so the paste waits.

#include <atomic>

namespace talvo::platform {

std::atomic<bool>& shortcut_grab_held();

}  // namespace talvo::platform
