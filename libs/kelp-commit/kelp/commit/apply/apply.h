#pragma once
// The last step of a commit: the laid-out new list is carried into the
// window's retained state. `apply` reads as the list of its steps, in order;
// each step is a function of its own.

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "kelp/commit/apply/apply_state.h"
#include "kelp/commit/apply/apply_window.h"
#include "kelp/commit/apply/motion_steps.h"
#include "kelp/commit/retained.h"
#include "kelp/runtime/chrome.h"
#include "kelp/runtime/tx.h"

namespace kelp::commit::apply {

// What a view step hands the apply.
struct Prepared {
  Flattened flat;  // the new list, laid out, with its memo lists
  float time_scale = 1.0f;
  bool reduced_motion = false;
  bool caret = false;  // the view asks for the caret to be checked again
  // Rows that left their stack's window in this commit, by key path.
  std::set<std::string> left_rows;
  // Live text fields whose elements the view did not build, by key path.
  EditStates parked;
  // The window chrome the view asks for; the runtime's own settings unless it changed them.
  runtime::ChromeSettings chrome;
};

// `retained` holds the old list on entry and the new one on return; the
// caller hands it back to the runtime and rebinds its live values. `window`
// is written through: its references are the window's own.
void apply(const ApplyWindow& window, Retained& retained, ApplyState& state, Prepared prepared, const runtime::Tx& tx,
           MotionSteps& motion);

// Set-up steps that need no motion.
// Old nodes whose key path is in `keys`, their subtrees and the nodes last
// known under those keys lose their scene nodes; `marks` flags the old nodes.
void drop_motion_of(const ApplyWindow& window, const Retained& retained, std::vector<std::uint8_t>& marks,
                    const std::set<std::string>& keys);
// Rows that left their window lose their scene nodes; window keys are rebuilt;
// a quietly entering row hands its flag down while its nodes are new to the scene.
// `holdings` are the new list's (node_holdings.h), or none.
void virtual_row_upkeep(const ApplyWindow& window, const Retained& retained, FlatList& new_nodes,
                        std::vector<std::uint8_t>& marks, const std::set<std::string>& left_rows,
                        std::span<const std::uint8_t> holdings = {});

}  // namespace kelp::commit::apply
