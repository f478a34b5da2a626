#pragma once
// How memo reuse takes a range of previous nodes over under their own paths and ids:
// the test that the range is free to take and the takeover itself, in two passes or in
// one that puts back what it took when a node is refused.

#include <cstdint>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp_layout/range_claim.h"

namespace kelp::commit::memo_reuse {

// Where the range lands and what its root takes from the new parent.
struct Landing {
  std::uint32_t new_first = 0;
  std::optional<std::uint32_t> root_parent;
  bool root_quiet_entry = false;
  bool move = true;  // moved out of the previous list (else copied)
};

// A node as it enters the new list: its layout values are made again by this commit.
// Its text layout stays: the layout phase lays the text out again only when what it
// was made for changed.
inline void reset_for_new_list(FlatNode& n) {
  n.rect = {};
  n.frame = {};
  n.insets = {};
  if (n.visual) el::clear_text_layout(n.visual);  // most nodes have no visual record: no call
}

// Every node of the previous range [start, end) is whole, owns its layout record, and
// the record is unclaimed in this commit and not dirty; `children` counts the records'
// children.
bool range_available(const FlatList& previous, std::uint32_t start, std::uint32_t end,
                     kelp_layout::store::RangeClaim claim, std::uint64_t& children);

// Takes the previous nodes [s, e), which `range_available` admitted, over under their
// own paths and ids onto the end of `list`, at `at.new_first`; `claim` was opened for
// their children.
void take_same_paths(FlatList& previous, std::uint32_t s, std::uint32_t e, const Landing& at,
                     kelp_layout::store::RangeClaim claim, FlatList& list);

// The two at once for a range that is moved: each node is tested as it is taken, so that
// its record and its layout record are read once. A refused node puts back every node
// taken before it: the previous list, `list` and the store are then as they were, and
// the answer is false.
bool take_if_available(FlatList& previous, std::uint32_t s, std::uint32_t e, const Landing& at,
                       kelp_layout::store::LayoutStore& store, FlatList& list);

}  // namespace kelp::commit::memo_reuse
