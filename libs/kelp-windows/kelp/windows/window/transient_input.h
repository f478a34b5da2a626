#pragma once
// A window whose size or scale changed under a finger or a direct scroll
// gesture drops what that input was accumulating: the points it measured
// from no longer lie where they were.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime
namespace kelp::platform {
class PlatformWindow;
}  // namespace kelp::platform

namespace kelp::windows {

// Forgets the followed finger (its travel, velocity and mode) and the direct
// scroll gesture, leaving the input idle; a runtime that held any needs a
// frame. Asks the platform window for a redraw.
void reset_transient_input(runtime::Runtime& rt, platform::PlatformWindow* window);

}  // namespace kelp::windows
