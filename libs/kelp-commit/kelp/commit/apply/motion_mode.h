#pragma once
// How a commit moves as a whole, decided before any per-node motion: whether
// it is instant (the window's first apply, a transaction that asks for it, or
// a secret text hidden again), whether it resets, and whether the motion store
// keeps running motions that already head for their new goal.

#include <cstdint>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/memo_types.h"

namespace kelp::commit::apply {

// One byte per new node: 1 for a node whose revealed secret text is hidden
// now, and for its ancestors. Empty when nothing was hidden. True when a node
// was marked. The old nodes of a run the commit moved out are placeholders, which hold
// no text or field: they are not read.
bool secret_hiding_marks(const FlatList& old_nodes, const FlatList& new_nodes, std::span<const SpliceRun> carried,
                         std::vector<std::uint8_t>& marks);

struct MotionMode {
  bool instant = false;
  bool reset = false;
  bool instant_cause = false;   // the commit cause "instant" is raised
  bool instant_commit = false;  // the store keeps motions heading for the new goal
};

MotionMode motion_mode(bool first_apply, bool tx_instant, bool tx_reset, bool secret_hidden);

}  // namespace kelp::commit::apply
