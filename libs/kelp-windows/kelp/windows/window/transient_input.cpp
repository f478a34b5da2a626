#include "kelp/windows/window/transient_input.h"

#include "kelp/platform/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows {

void reset_transient_input(runtime::Runtime& rt, platform::PlatformWindow* window) {
  window_state::Touch& touch = rt.input.touch;
  window_state::GestureState& gesture = rt.input.gesture;
  const bool held = touch.touch.active || touch.fling.hold || gesture.axis != window_state::GestureAxis::none ||
                    gesture.held;
  if (held) {
    touch.touch = window_state::TouchState{};
    // A caught container moves on by itself again.
    touch.fling.hold = false;
    gesture = window_state::GestureState{};
    rt.needs_commit = true;
  }
  if (window) window->request_redraw();
}

}  // namespace kelp::windows
