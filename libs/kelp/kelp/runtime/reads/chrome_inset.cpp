/*
 * Reads and resets the chrome state kept in the commit driver, finding the driver by a cast, so
 * that another commit service, or none, gives zero or false.
 */
#include "kelp/runtime/reads/chrome_inset.h"

#include <utility>

#include "kelp/commit/apply/window_chrome.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

float chrome_top_inset(const Runtime& rt) {
  const auto* driver = dynamic_cast<const commit_driver::Driver*>(rt.services.commit.get());
  return driver == nullptr ? 0.0f : driver->state.chrome.top_inset;
}

bool reset_window_insets(Runtime& rt) {
  auto* driver = dynamic_cast<commit_driver::Driver*>(rt.services.commit.get());
  if (driver == nullptr || !commit::apply::rest_insets(driver->state.chrome)) return false;
  rt.needs_commit = true;
  return true;
}

bool take_chrome_refresh(Runtime& rt) {
  auto* driver = dynamic_cast<commit_driver::Driver*>(rt.services.commit.get());
  // Reading clears the flag, so a second call gives false until it is set again.
  return driver != nullptr && std::exchange(driver->state.chrome.host_update, false);
}

}  // namespace kelp::runtime
