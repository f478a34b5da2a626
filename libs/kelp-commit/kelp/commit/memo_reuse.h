#pragma once
// Memo reuse: a memoised element whose element value and inherited
// environment did not change takes the previous commit's nodes of its subtree
// over instead of being flattened again; the nodes keep their ids and layout
// records (so their layout caches survive). A thrown-away pass gives the
// nodes back with `carry_over`.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "kelp/commit/flatten.h"
#include "kelp/commit/memo_equal.h"

namespace kelp::commit::memo_reuse {

// Takes over the previous nodes of `element`'s subtree when its placement is
// known, its range is whole and unclaimed, its environment and element are
// unchanged; `parent_path` is the key path of the parent. Gives the slot of
// the subtree's root, or none (the element is then flattened normally).
std::optional<std::uint32_t> try_reuse(const el::El& element, const MemoEnv& env, const FlattenArgs& args,
                                       const std::string& parent_path, kelp_layout::store::LayoutStore& store,
                                       FlatList& list, FlattenContext& cx);

// Undoes what a thrown-away pass took from the previous list: key paths go
// back along `pairs`, moved nodes are swapped back whole along `runs`, and
// copied ones are freed for taking again. An index outside a list stops the
// program.
void carry_over(FlatList& previous, FlatList& current, std::span<const SpliceRun> runs,
                std::span<const std::pair<std::uint32_t, std::uint32_t>> pairs);

}  // namespace kelp::commit::memo_reuse
