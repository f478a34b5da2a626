#include "kelp/runtime/reads/chrome_inset.h"

#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

float chrome_top_inset(const Runtime& rt) {
  const auto* driver = dynamic_cast<const commit_driver::Driver*>(rt.services.commit.get());
  return driver == nullptr ? 0.0f : driver->state.chrome.top_inset;
}

}  // namespace kelp::runtime
