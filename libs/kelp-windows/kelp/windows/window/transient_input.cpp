/*
 * Drops a followed finger and releases a held fling, marking a commit only if either was present;
 * the redraw request goes out regardless, unless `window` is null.
 */
#include "kelp/windows/window/transient_input.h"

#include "kelp/platform/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows {

void reset_transient_input(runtime::Runtime& rt, platform::PlatformWindow* window) {
  window_state::Touch& touch = rt.input.touch;
  const bool held = touch.touch.active || touch.fling.hold;
  if (held) {
    touch.touch = window_state::TouchState{};
    // A caught container moves on by itself again.
    touch.fling.hold = false;
    rt.needs_commit = true;
  }
  if (window) window->request_redraw();
}

}  // namespace kelp::windows
