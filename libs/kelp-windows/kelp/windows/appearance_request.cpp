/*
 * Holds one atomic theme for the process, so threads can set and read it without a lock, and
 * weighs a requested theme against a system flag the caller passes in.
 */
#include "kelp/windows/appearance_request.h"

#include <atomic>

namespace kelp::windows::appearance {
namespace {

std::atomic<SystemTheme>& requested_slot() {
  static std::atomic<SystemTheme> slot{SystemTheme::none};
  return slot;
}

}  // namespace

void set_requested(SystemTheme theme) { requested_slot().store(theme); }

SystemTheme requested() { return requested_slot().load(); }

bool shows_dark(SystemTheme requested, bool system_dark) {
  if (requested == SystemTheme::none) return system_dark;
  return requested == SystemTheme::dark;
}

}  // namespace kelp::windows::appearance
