#pragma once
// Scroll states on commit: every scroll viewport of the new list has its
// state before the frame's scrolling runs. A secret hidden again scrolls its
// viewports back to the start; an instant or resetting commit, or a window
// of another size, stops their running scroll motion but keeps the offsets;
// a reset makes a viewport that sticks to its end follow it again, and a
// transaction's end request sends such viewports to their ends.
#include <array>
#include <unordered_map>

#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/view_cx.h"

namespace kelp::commit::apply::motion {

// The window size each viewport's state last saw, by viewport id.
using ScrollWindowSizes = std::unordered_map<NodeId, std::array<float, 2>>;

void scroll_states_on_commit(ScrollStates& states, ScrollWindowSizes& sizes, const ApplyPlan& plan,
                             std::array<float, 2> window);

}  // namespace kelp::commit::apply::motion
