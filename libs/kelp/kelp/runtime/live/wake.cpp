// Installing the host's waker and following the window's active state.

#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

void Runtime::set_waker(live::WakeHandle::Waker waker) {
  // Writers stop waking this runtime through the old handle.
  for (const auto& sub : subscriptions) sub->in_use.store(0, std::memory_order_release);
  subscriptions.clear();
  wake_handle = std::make_shared<live::WakeHandle>(std::move(waker));
  wake_handle->set_active(active);
  rebind_nodes();
}

void Runtime::set_active(bool on) {
  wake_handle->set_active(on);
  active = on;
  if (!on) motion_wake.reset();
}

}  // namespace kelp::runtime
