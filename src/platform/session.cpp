/*
 * Prefers a non-empty WAYLAND_DISPLAY, whatever its bytes, and otherwise compares
 * XDG_SESSION_TYPE, where an unset or invalid UTF-8 value gives false.
 */
#include "platform/session.h"

#include <cstdlib>

#include "base/ascii.h"
#include "base/utf8.h"

namespace talvo::platform {

bool session_is_wayland() {
  if (const char* display = std::getenv("WAYLAND_DISPLAY"); display != nullptr && *display != '\0') {
    return true;
  }
  const char* kind = std::getenv("XDG_SESSION_TYPE");
  return kind != nullptr && base::is_valid_utf8(kind) && base::equals_ignoring_ascii_case(kind, "wayland");
}

}  // namespace talvo::platform
