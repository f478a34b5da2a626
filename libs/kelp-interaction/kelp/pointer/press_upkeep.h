#pragma once
// Presses that outlive the tree they began on. A commit may remove or hide
// the element a press is on; the press then lets go, so that no release,
// drag, double press or held press reaches an element that is no longer
// there, and the field a press selects in stops selecting.

#include "kelp/commit/flat_list.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// Forgets the press being tracked: what its release, drags and holding would
// have started no longer follows.
void forget_press(window_state::WindowState& rt);

// Against `nodes`, the tree a commit is about to install: a press in a text
// field whose field is gone or inert stops selecting (its queued drags end),
// and a press whose element is gone, hidden or no longer takes the pointer is
// forgotten.
void let_go_of_removed(window_state::WindowState& rt, const commit::FlatList& nodes);

}  // namespace kelp::pointer
