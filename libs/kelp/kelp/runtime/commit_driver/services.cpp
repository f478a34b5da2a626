#include "kelp/runtime/commit_driver/services.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/reads.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/reads/read_service.h"

namespace kelp::runtime::commit_driver {

runtime::Services window_services() {
  runtime::Services s = runtime::minimal_services();
  auto driver = std::make_unique<Driver>();
  // The frame's reads and scroll requests see the scroll states the driver keeps.
  s.reads = std::make_unique<runtime::ReadService>(read_scene(driver->state.scroll_states, driver->state.committed_scale));
  s.scroll = std::make_unique<StateScroll>(*driver);
  s.commit = std::move(driver);
  return s;
}

}  // namespace kelp::runtime::commit_driver
