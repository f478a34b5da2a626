#pragma once
// A window runtime on the frame driver of the window's own services whose
// frames each run one of the test's handlers in the frame's tick, so that a
// handler's transaction takes the road a real handler's does.

#include <functional>
#include <memory>
#include <vector>

#include "kelp/runtime/app_state.h"
#include "kelp/runtime/root_view.h"

namespace kelp::runtime {
class Runtime;
class Tx;
}  // namespace kelp::runtime

namespace kelp::runtime::commit_driver {
class Driver;
}  // namespace kelp::runtime::commit_driver

namespace kelp::runtime::testing {

// A 320 x 480 window at scale 1 with a text context.
struct HandlerFrames {
  HandlerFrames();
  ~HandlerFrames();
  HandlerFrames(const HandlerFrames&) = delete;
  HandlerFrames& operator=(const HandlerFrames&) = delete;

  // Makes the runtime; a test's own window calls it once its members exist,
  // as the view may read them.
  void start(RootView view, std::unique_ptr<AppState> state);
  // One frame of `step` seconds whose tick runs `handler`.
  void frame(std::function<void(Tx&)> handler = [](Tx&) {});

  commit_driver::Driver* driver = nullptr;
  std::unique_ptr<Runtime> rt;
  std::vector<std::function<void(Tx&)>> handlers;  // one per frame, run by the tick
  double step = 0.016;
};

}  // namespace kelp::runtime::testing
