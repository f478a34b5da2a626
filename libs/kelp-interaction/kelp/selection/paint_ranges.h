#pragma once
// The selected byte ranges a frame's paint highlights.

#include <vector>

#include "kelp/paint/selected_range.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection {

// The ranges of the current selection against the committed nodes (the commit
// kept the selection attached to them); when an end lies in a row that is not
// built, the built texts up to it.
std::vector<paint::SelectedRange> frame_ranges(window_state::WindowState& rt);

}  // namespace kelp::selection
