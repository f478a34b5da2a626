#pragma once
// The memo table's placements after an apply: this commit's are entered,
// older ones carried along the runs memo reuse took over or dropped.

#include <cstdint>
#include <utility>
#include <vector>

#include "kelp/commit/flatten.h"

namespace kelp::commit::memo {
class MemoTable;
}  // namespace kelp::commit::memo

namespace kelp::commit {

// After the apply installed `list`, whose first `produced` nodes came from
// this commit's tree. `placements` is none when the commit recorded none.
void record_placements(memo::MemoTable& table, const FlatList& list, std::uint32_t produced,
                       std::vector<MemoPlacement>* placements, std::vector<SpliceRun> runs,
                       std::vector<std::pair<std::uint32_t, std::uint32_t>> emptied_pairs);

}  // namespace kelp::commit
