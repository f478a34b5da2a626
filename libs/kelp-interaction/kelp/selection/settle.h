#pragma once
// Setting the selection. After a change the selection is settled: it records
// a hash of the texts that lie between its ends, which the upkeep after each
// commit compares, and remembers its scope.

#include <cstdint>

#include "kelp/selection/selectable.h"

namespace kelp::selection {

// What lies between two live ends (`rows::content_hash`): the texts strictly
// between them in the anchor's scope and the rows of a virtual stack they span;
// 0 when there is nothing to compare.
std::uint64_t content_hash(const input::HitView& v, SelectionPoint a, SelectionPoint f);
// Records the content hash and the remembered scope of the current selection,
// and forgets the rows recorded for the selection before.
void settle(const input::HitView& v, window_state::SelectionState& s);
// Selects from the start of `from`'s text to the end of `to`'s (one point:
// its whole text), then settles.
void set_range(const input::HitView& v, window_state::SelectionState& s, SelectionPoint from, SelectionPoint to);

}  // namespace kelp::selection
