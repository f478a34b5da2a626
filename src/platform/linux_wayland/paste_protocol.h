#pragma once
// The paste service's loop once the portal session is ready: serve the desktop's
// requests for offered data, follow the clipboard owner, and carry out one paste
// per request with the earlier clipboard preserved and restored.

#include <expected>
#include <functional>

#include "base/error.h"
#include "platform/linux_wayland/clipboard_session.h"
#include "platform/linux_wayland/paste_request.h"
#include "platform/linux_wayland/paste_slot.h"
#include "platform/linux_wayland/portal_client.h"

namespace talvo::platform {

struct PasteLoop {
  PortalClient& portal;
  ClipboardSession& session;
  RequestReceiver& requests;
  SharedPasteSlot& shared;
  PasteTimings timings;
  std::function<bool()> stop;
};

// Ends only with an error (PortalStopped when asked to stop).
std::expected<void, base::Error> run_paste_loop(PasteLoop& loop);

// One paste of `request`; its answer.
PasteAnswer paste_once(PasteLoop& loop, const PasteRequest& request);

}  // namespace talvo::platform
