/*
 * Keeps one process-wide flag, false until set, which callers read and write through the returned
 * reference.
 */
#include "platform/linux/shortcut_grab.h"

namespace talvo::platform {

std::atomic<bool>& shortcut_grab_held() {
  static std::atomic<bool> held{false};
  return held;
}

}  // namespace talvo::platform
