#include "platform/session.h"

#include <cstdlib>
#include <string_view>

namespace talvo::platform {
namespace {

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

bool session_is_wayland() {
  if (const char* display = std::getenv("WAYLAND_DISPLAY"); display != nullptr && *display != '\0') {
    return true;
  }
  const char* kind = std::getenv("XDG_SESSION_TYPE");
  return kind != nullptr && valid_utf8(kind) && equals_ignoring_ascii_case(kind, "wayland");
}

}  // namespace talvo::platform
