#pragma once
// The RemoteDesktop session with clipboard access through which Talvo pastes on
// Wayland: opened once when the paste service starts, kept for its whole life.

#include <expected>
#include <functional>

#include "base/error.h"
#include "platform/linux_wayland/paste_request.h"
#include "platform/linux_wayland/paste_slot.h"

namespace talvo::platform {

// Opens the session, becomes ready, runs the paste loop until it ends and closes
// the session. Its error is why automatic paste stopped; `stop` ends it quietly
// (PortalStopped).
std::expected<void, base::Error> open_portal_paste_session(RequestReceiver& requests, SharedPasteSlot& shared,
                                                           const PasteTimings& timings, std::function<bool()> stop);

}  // namespace talvo::platform
