/*
 * Wires one `Driver` into the runtime's services, so that reads, scrolling and key handling all
 * work on the scroll states it owns.
 */
#include "kelp/runtime/commit_driver/services.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/reads.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/reads/read_service.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::commit_driver {

runtime::Services window_services() {
  runtime::Services s = runtime::minimal_services();
  auto driver = std::make_unique<Driver>();
  // The frame's reads and scroll requests see the scroll states the driver keeps.
  s.reads = std::make_unique<runtime::ReadService>(read_scene(driver->state.scroll_states, driver->state.committed_scale));
  s.scroll = std::make_unique<StateScroll>(*driver);
  // Moved in last because the lines above still reach through `driver`. The move hands over
  // ownership but leaves the object at its address, so what they were given stays valid.
  s.commit = std::move(driver);
  return s;
}

void connect_scroll_states(Runtime& rt) {
  auto* driver = dynamic_cast<Driver*>(rt.services.commit.get());
  if (driver == nullptr) return;
  // Looks the id up on each call, so states added later are found and an id without one gives
  // null. The captured raw pointer requires the driver to outlive this callback.
  rt.key_state.scroll_state = [driver](commit::NodeId id) -> commit::scroll_requests::ContainerScroll* {
    const auto found = driver->state.scroll_states.find(id);
    return found == driver->state.scroll_states.end() ? nullptr : &found->second;
  };
}

}  // namespace kelp::runtime::commit_driver
