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

#include "kelp/commit/flat_list.h"
#include "kelp/commit/sibling_keys.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::commit::apply {

// What the carry-over keeps of a window between commits.
struct FocusCarry {
  // The focused key as it was when no pointer press was held; stands in
  // for the focus when nothing is focused.
  std::optional<std::string> remembered;
  // Fields that ask for focus on arrival and left the tree: when one comes
  // back it does not take the focus from another focused field.
  std::vector<std::weak_ptr<const void>> detached;
};

struct CarryInputs {
  const FlatList& old_nodes;
  const FlatList& new_nodes;
  const std::optional<std::string>& focused;
  const EditStates& parked;  // live fields whose elements are not built, by key path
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
bool carry_focus(runtime::Runtime& rt, const FlatList& old_nodes, FlatList& new_nodes, const EditStates& parked,
                 FocusCarry& carry);

}  // namespace kelp::commit::apply
