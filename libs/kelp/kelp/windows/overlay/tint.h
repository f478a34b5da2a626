#pragma once
// An overlay keeps the system tint colours in its runtime: whatever changed
// them, showing, resizing or redrawing the overlay puts them back.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::windows::overlay {

// Resets all four tint colours when any differs from the system's and marks
// the runtime for a commit; true when it did.
bool reassert_tint(runtime::Runtime& rt);

}  // namespace kelp::windows::overlay
