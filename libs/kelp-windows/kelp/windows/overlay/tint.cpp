/*
 * Puts an overlay's tint colours and window-active flags back in its runtime, comparing first so
 * that a runtime already holding them isn't marked for a commit.
 */
#include "kelp/windows/overlay/tint.h"

#include "kelp/runtime/accent.h"
#include "kelp/runtime/runtime.h"

namespace kelp::windows::overlay {

bool reassert_tint(runtime::Runtime& rt) {
  if (rt.accent == runtime::kAccent && rt.accent_half == runtime::kAccentHalf) return false;
  rt.accent = runtime::kAccent;
  rt.accent_half = runtime::kAccentHalf;
  rt.needs_commit = true;
  return true;
}

bool reassert_window_active(runtime::Runtime& rt) {
  if (rt.window_active == kOverlayWindowActive) return false;
  rt.window_active = kOverlayWindowActive;
  rt.needs_commit = true;
  return true;
}

}  // namespace kelp::windows::overlay
