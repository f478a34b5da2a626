#pragma once
// An overlay keeps the system tint colours and the window-active flags in its
// runtime: whatever changed them, showing, resizing, redrawing or focusing
// the overlay puts them back.

#include <array>

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::overlay {

// Resets all four tint colours when any differs from the system's and marks
// the runtime for a commit; true when it did.
bool reassert_tint(runtime::Runtime& rt);

// The window-active flags a shown overlay holds: set, clear, set.
inline constexpr std::array<bool, 3> kOverlayWindowActive{true, false, true};

// Gives the runtime those flags when it does not already hold them and marks
// it for a commit; true when it did.
bool reassert_window_active(runtime::Runtime& rt);

}  // namespace kelp::windows::overlay
