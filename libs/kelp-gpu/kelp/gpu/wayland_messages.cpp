/*
 * Puts libwayland's log messages on standard error, each as one line, through a handler installed
 * once per process, and drops them while no display is named.
 */
#include "kelp/gpu/wayland_messages.h"

#include <wayland-client-core.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"

namespace kelp::gpu {
namespace {

// One line: the text without its line breaks.
std::string one_line(const char* format, va_list args) {
  char text[1024];
  // vsnprintf returns the length the whole text would have had, so the count is capped at what
  // fits: a 2000-byte message keeps 1023 bytes, and a formatting error gives an empty line.
  const int n = std::vsnprintf(text, sizeof text, format, args);
  std::string line(text, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1));
  while (!line.empty() && line.back() == '\n') line.pop_back();
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  return line;
}

void on_message(const char* format, va_list args) {
  const std::optional<std::string_view> display = base::environment_variable("WAYLAND_DISPLAY");
  if (!display || display->empty()) return;
  const std::string line = one_line(format, args);
  std::fprintf(stderr, "kelp: Wayland: %s\n", line.c_str());
}

}  // namespace

void route_wayland_messages() {
  static std::once_flag routed;
  std::call_once(routed, [] { wl_log_set_handler_client(&on_message); });
}

}  // namespace kelp::gpu
