/*
 * Each accessor returns a function-local static, so callers in different source files share one
 * atomic.
 */
#include "main/controller/dictation_flags.h"

namespace talvo::main::controller {

std::atomic<bool>& recording_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

std::atomic<std::uint64_t>& paste_generation() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

}  // namespace talvo::main::controller
