#pragma once
// The push-to-talk and Paste last shortcuts on Wayland, bound by the desktop
// through the GlobalShortcuts portal and turned into hotkey events.

#include <expected>

#include "base/channel.h"
#include "base/error.h"
#include "shortcut/hotkey_event.h"
#include "shortcut/hotkey_listener.h"

namespace talvo::platform {

// Runs the whole portal conversation on the calling thread until the UI thread
// is gone (success), `stop` is set (success) or a step fails.
std::expected<void, base::Error> start_portal_shortcuts(const base::Sender<shortcut::HotkeyEvent>& events,
                                                        const shortcut::ListenerFlags& flags);

// Makes the shortcut listener use this binding on Wayland.
void install_portal_shortcuts();

}  // namespace talvo::platform
