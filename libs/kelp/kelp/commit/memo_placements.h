#pragma once
// Where memoised subtrees lie in the window's current flat list, kept across
// commits: entered after each apply from what the flatten recorded, carried
// along the runs memo reuse took over, remapped when paint removes nodes.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "kelp/commit/flatten.h"

namespace kelp::commit {

struct PlacementTable {
  PlacementMap map;
  // The number of leading nodes of the current list that the next commit may
  // match by position (the nodes after them are on their way out).
  std::uint32_t position_limit = 0;
  // Storage handed from one commit to the next, empty between commits.
  std::vector<MemoPlacement> placement_buffer;
  std::vector<SpliceRun> runs_buffer;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs_buffer;
};

// After the apply installed `list`, whose first `produced` nodes came from
// this commit's tree. `placements` is none when the commit recorded none.
void record_placements(PlacementTable& table, const FlatList& list, std::uint32_t produced,
                       std::vector<MemoPlacement>* placements, std::vector<SpliceRun> runs,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>> emptied_pairs);

// One entry per node of the list before paint pruned it: whether it was
// kept, and its index after pruning.
struct KeepEntry {
  std::uint32_t kept = 0;  // 0 or 1
  std::uint32_t new_index = 0;
};
void remap_after_removal(PlacementTable& table, std::span<const KeepEntry> keep);

}  // namespace kelp::commit
