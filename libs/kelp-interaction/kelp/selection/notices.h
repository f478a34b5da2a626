#pragma once
// Selection change notices: once per frame, the elements with an
// `on_selection_change` handler hear when the selection enters them, changes
// inside them, leaves them, and once more when a drag ends.

#include <cstdint>
#include <vector>

#include "kelp/runtime/events/input_event.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

// The selection-change events of this frame, in flat order of the elements.
std::vector<runtime::InputEvent> update(const input::HitView& v, window_state::Selection& sel, std::uint64_t generation);

}  // namespace kelp::selection
