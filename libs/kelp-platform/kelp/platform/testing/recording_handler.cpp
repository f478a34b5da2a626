/*
 * Pumps the loop in short slices, testing the condition before each.
 */
#include "kelp/platform/testing/recording_handler.h"

namespace kelp::platform::testing {

bool pump_until(EventLoop& loop, LoopHandler& handler, const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  loop.set_control_flow(Wait{});
  while (!done()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The 500 ms cap gets `done` asked again even when what it watches causes no loop event.
    if (loop.pump(handler, std::min(left, std::chrono::milliseconds(500))) == PumpStatus::Exited) return done();
  }
  return true;
}

}  // namespace kelp::platform::testing
