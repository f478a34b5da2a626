#pragma once
// Where keyboard focus goes in a new tree, decided between the view step and
// the apply so that the apply already sees the final focus: to the successor
// a vanished focused element names, to a text field that asks for focus on
// arrival, or it stays; otherwise to the first field that asks for it, or
// nowhere.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/flat_list.h"
#include "kelp/commit/sibling_keys.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::runtime::focus_carry {

using commit::apply::FocusCarry;

struct CarryInputs {
  const commit::FlatList& old_nodes;
  const commit::FlatList& new_nodes;
  const std::optional<std::string>& focused;
  const commit::EditStates& parked;  // live fields whose elements are not built, by key path
  std::function<bool(std::uint32_t)> old_exiting;  // empty: nothing leaves
};

// Records the fields asking for focus on arrival that left the tree.
void note_detached(const CarryInputs& in, FocusCarry& carry);

// The key path focus goes to in the new tree (none: no focus).
std::optional<std::string> focus_target(const CarryInputs& in, const FocusCarry& carry);

// Drops the detached fields that are gone or have come back.
void trim_detached(const CarryInputs& in, FocusCarry& carry);

// The whole carry-over on the runtime, from `old_nodes` (the retained list)
// to `new_nodes`: the focus moves to the target with the new list standing in
// for the runtime's, presses on elements that vanished let go, and the focus
// is remembered unless a pointer press is held. True when the focus or a
// field's application state changed (the view then runs again).
bool carry_focus(runtime::Runtime& rt, const commit::FlatList& old_nodes, commit::FlatList& new_nodes,
                 const commit::EditStates& parked, FocusCarry& carry);

}  // namespace kelp::runtime::focus_carry
