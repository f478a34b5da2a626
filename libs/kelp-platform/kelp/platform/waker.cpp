/*
 * Signals the loop through a weak reference, locked during the call.
 */
#include "kelp/platform/waker.h"

namespace kelp::platform {

bool Waker::wake() const {
  const auto signal = signal_.lock();
  if (!signal) return false;
  signal->signal();
  return true;
}

}  // namespace kelp::platform
