#pragma once
// Selection change notices: once per frame, the elements with an
// `on_selection_change` handler hear when the selection enters them, changes
// inside them, leaves them, and once more when a drag ends.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kelp/runtime/events/input_event.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

// Whether a node has an `on_selection_change` handler.
bool listens(const commit::FlatNode& n);

// The positions of the nodes of the view that listen, ascending; asked only when the
// selection or the list changed since the last update, so that a frame that changed
// neither does not look for them.
using Listening = std::function<std::span<const std::uint32_t>()>;

// The selection-change events of this frame, in flat order of the elements.
std::vector<runtime::InputEvent> update(const input::HitView& v, window_state::Selection& sel, std::uint64_t generation,
                                        const Listening& listening);

}  // namespace kelp::selection
