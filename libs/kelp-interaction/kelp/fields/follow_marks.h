#pragma once
// How the marks of a state in normal form follow a keystroke's replacement of text
// (an insertion without line feeds, or a deletion) where they stand, without a new
// list and without the sync's pass over every mark: the marks that continue into
// typed text grow over it, those that a deletion reaches shrink, the ones after move.
// Only the marks at the edit can fall out of normal form; they are checked there.

#include <cstdint>
#include <optional>
#include <vector>

#include "kelp/el/edit_state.h"

namespace kelp::edit {

// Replaces [start, end) by `n` bytes in `marks` (sorted and merged as the sync leaves
// them): either an insertion (start == end, n > 0) whose text takes `typing`, or a
// deletion (start < end, n == 0). The result is the one the general replacement and
// the sync's merge give. None: the edit is of another shape, or typed text takes a mark
// that no mark at the caret continues, or it lands inside a mark it does not take; the
// marks are then untouched. Else whether the result is still in normal form (false: the
// pieces at the edit want the sync's merge and sort).
std::optional<bool> follow_marks(std::vector<el::Mark>& marks, std::uint32_t start, std::uint32_t end,
                                 std::uint32_t n, const std::vector<el::PendingMark>& typing);

}  // namespace kelp::edit
