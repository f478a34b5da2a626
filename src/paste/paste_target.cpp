/*
 * Sends the target lookup, the early clipboard read and the paste to either the X11 or the Wayland
 * code. Each function asks for the session kind anew, and the target number must fit that session.
 */
#include "paste/paste_target.h"

#include "platform/linux/x11_paste.h"
#include "platform/linux_clipboard/clipboard_prefetch.h"
#include "platform/linux_wayland/paste_service.h"
#include "platform/session.h"

namespace talvo::paste {

std::uint32_t current_paste_target() {
  if (platform::session_is_wayland()) return kWaylandTarget;
  return platform::x11_active_target();
}

void read_clipboard_ahead(std::uint32_t target) {
  // Reading ahead serves only an X11 paste that has a window to go to.
  if (platform::session_is_wayland() || target == kNoTarget) return;
  platform::prefetch_clipboard();
}

std::expected<Instant, base::Error> paste_into_target(std::uint32_t target, std::string_view text) {
  if (platform::session_is_wayland()) {
    // An X11 window id or kNoTarget is refused here, since a Wayland paste would go to whatever
    // has the focus and not to that window.
    if (target == kWaylandTarget) return platform::send_to_paste_service(text);
    return std::unexpected(base::Error("no Wayland paste target; use Copy to copy the transcript"));
  }
  return platform::x11_paste_into_target(target, text);
}

}  // namespace talvo::paste
