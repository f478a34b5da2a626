/*
 * Moves both launch tokens from the environment into one mutex-guarded, process-wide record, where
 * `take` empties a slot as it answers. Until `read_environment` has run, `take` finds both slots
 * empty.
 */
#include "kelp/windows/activation_token.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace kelp::windows::activation {

namespace {

struct Tokens {
  std::mutex mutex;
  bool read = false;
  std::optional<std::string> wayland;
  std::optional<std::string> x11;
};

Tokens& tokens() {
  static Tokens t;
  return t;
}

std::optional<std::string> take_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied before `unsetenv`, which may invalidate the pointer from `getenv`. A variable set to
  // nothing yields an empty token, not none.
  std::string token(value);
  unsetenv(name);
  return token;
}

}  // namespace

void read_environment() {
  Tokens& t = tokens();
  const std::lock_guard lock(t.mutex);
  if (std::exchange(t.read, true)) return;
  t.wayland = take_variable("XDG_ACTIVATION_TOKEN");
  t.x11 = take_variable("DESKTOP_STARTUP_ID");
}

std::optional<std::string> take(bool wayland) {
  Tokens& t = tokens();
  const std::lock_guard lock(t.mutex);
  return std::exchange(wayland ? t.wayland : t.x11, std::nullopt);
}

}  // namespace kelp::windows::activation
