#pragma once
// Keyboard focus after a commit, on the installed tree: it goes back to where
// it was when its owner (a dialog, a popup) left the tree; while a modal is
// open it stays inside it; and inside a scope that delegates focus it moves
// on to the scope's preferred element. Before the apply, `focus_carry.h`
// decides where the focus goes in the new tree.

#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/flat_list.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::runtime::focus_carry {

// Not inert, visible and sized, under ancestors that are not transparent.
bool eligible(const commit::FlatList& nodes, std::size_t i);

// The node takes the focus: a focusable control, one with its own place in
// the focus order, or an edit field.
bool takes_focus(const commit::FlatNode& n);
// The node is where a scope that delegates focus sends it.
bool prefers_focus(const commit::FlatNode& n);

// `key` lies inside `owner`: equal, or continuing it after a "/".
bool inside(std::string_view key, std::string_view owner);

// Pops the entries whose owners left the tree and moves the focus back.
void focus_return(const commit::FlatList& nodes, std::vector<commit::apply::FocusReturn>& stack,
                  std::optional<std::string>& focused);

// The three rules in order, on the runtime's installed list; every move goes
// through the runtime's focus operation.
void focus_upkeep(runtime::Runtime& rt, commit::apply::ApplyState& st);

}  // namespace kelp::runtime::focus_carry
