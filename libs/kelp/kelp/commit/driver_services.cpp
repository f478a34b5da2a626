/*
 * Builds a window's services from the minimal set, putting a Driver in the commit slot.
 */
#include "kelp/commit/driver_services.h"

#include "kelp/commit/driver.h"

namespace kelp::commit::driver {

runtime::Services window_services() {
  runtime::Services s = runtime::minimal_services();
  s.commit = std::make_unique<Driver>();
  return s;
}

}  // namespace kelp::commit::driver
