/*
 * Holds each shared value in a function-local static, initialised once on first use even when
 * several threads arrive together.
 */
#include "platform/linux_wayland/paste_flags.h"

namespace talvo::platform {

std::atomic<std::uint64_t>& paste_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

std::atomic<bool>& recording_flag() {
  static std::atomic<bool> recording{false};
  return recording;
}

}  // namespace talvo::platform
