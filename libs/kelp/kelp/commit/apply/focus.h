#pragma once
// Keyboard focus against a new tree: before the apply the focus leaves an
// element that vanished or can no longer take it; after the install it goes
// back to where it was when its owner left the tree.

#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {

// Not inert, visible and sized, under ancestors that are not transparent.
bool eligible(const FlatList& nodes, std::size_t i);

// The focus the new tree keeps: the focused key path when its node is
// eligible and focusable (or takes text), else none. True when it changed.
bool carry_focus(const FlatList& new_nodes, std::optional<std::string>& focused);

// `key` lies inside `owner`: equal, or continuing it after a "/".
bool inside(std::string_view key, std::string_view owner);

// Pops the entries whose owners left the tree and moves the focus back.
void focus_return(const FlatList& nodes, std::vector<FocusReturn>& stack, std::optional<std::string>& focused);

}  // namespace kelp::commit::apply
