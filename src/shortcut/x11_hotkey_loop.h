#pragma once
// The X11 back end of the shortcut listener: passive key grabs on the root
// window, releases read from the real key state.

#include <expected>

#include "base/channel.h"
#include "base/error.h"
#include "shortcut/hotkey_listener.h"

namespace talvo::shortcut {

std::expected<void, base::Error> x11_hotkey_loop(const base::Sender<HotkeyEvent>& events, const ListenerFlags& flags,
                                                 base::Receiver<RebindRequest>& rebinds, Shortcut initial);

}  // namespace talvo::shortcut
