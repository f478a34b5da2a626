/*
 * Keeps one process-wide string behind a mutex; reading returns a copy, so no caller holds a
 * reference into the guarded slot.
 */
#include "kelp/windows/app_id.h"

#include <mutex>

namespace kelp::windows {
namespace {

struct Slot {
  std::mutex mutex;
  std::string id;
};

Slot& slot() {
  static Slot s;
  return s;
}

}  // namespace

void set_app_id(std::string_view id) {
  const std::lock_guard lock(slot().mutex);
  slot().id = id;
}

std::string app_id() {
  const std::lock_guard lock(slot().mutex);
  return slot().id;
}

}  // namespace kelp::windows
