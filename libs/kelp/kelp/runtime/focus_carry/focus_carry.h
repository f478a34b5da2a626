#pragma once
// Where keyboard focus goes in a new tree, decided between the view step and
// the apply so that the apply already sees the final focus: to the successor
// a vanished focused element names, to a text field that asks for focus on
// arrival, or it stays; otherwise to the first field that asks for it, or
// nowhere.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/flat_list.h"
#include "kelp/commit/memo_types.h"
#include "kelp/commit/sibling_keys.h"
#include "kelp/runtime/index/kept_nodes.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::runtime::focus_carry {

using commit::apply::FocusCarry;

// The nodes the carry looks at besides the focused one: text fields, nodes that
// name a focus successor, and those whose hover look follows the focus within.
bool carry_looks_at(const commit::FlatNode& n);

// The indices (ascending) of the `carry_looks_at` nodes of a list; absent: every
// node is looked at.
using LookedAt = std::optional<std::span<const std::uint32_t>>;

struct CarryInputs {
  const commit::FlatList& old_nodes;
  const commit::FlatList& new_nodes;
  const std::optional<std::string>& focused;
  const commit::EditStates& parked;  // live fields whose elements are not built, by key path
  std::function<bool(std::uint32_t)> old_exiting;  // empty: nothing leaves
  LookedAt old_looked_at;
  LookedAt new_looked_at;
};

// What the carry keeps from commit to commit: the looked-at nodes of the installed
// list, followed through the runtime's list succession, and those of the new list,
// moved over through the runs the new list carries.
class CarryLists {
 public:
  // Before the view runs: the looked-at nodes of `installed` (installed in
  // `generation`), while its nodes are all in place.
  void find_installed(const runtime::Runtime& rt, const commit::FlatList& installed, std::uint64_t generation);
  // At the carry: those of the old list, whose nodes that moved to the new list are
  // placeholders now, and of `new_nodes`, which carries `runs` over from it.
  void find(const commit::FlatList& old_nodes, std::span<const commit::SpliceRun> runs,
            const commit::FlatList& new_nodes);
  std::span<const std::uint32_t> installed_looked_at() const { return installed_; }
  std::span<const std::uint32_t> old_looked_at() const { return old_; }
  std::span<const std::uint32_t> new_looked_at() const { return new_; }

 private:
  KeptNodes installed_kept_{carry_looks_at};
  std::span<const std::uint32_t> installed_;
  std::vector<std::uint32_t> old_;
  std::vector<CarriedRun> runs_;
  std::vector<std::uint32_t> new_;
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
// `lists`, when given, holds the looked-at nodes of both lists (`CarryLists::find`).
bool carry_focus(runtime::Runtime& rt, const commit::FlatList& old_nodes, commit::FlatList& new_nodes,
                 const commit::EditStates& parked, FocusCarry& carry, const CarryLists* lists = nullptr);

}  // namespace kelp::runtime::focus_carry
