#pragma once
// Setting the selection and keeping it honest across commits. After a change
// the selection is settled: it records a hash of the texts that lie between
// its ends and remembers its scope. After a commit it is checked: it is
// dropped when an end no longer resolves or when the texts between the ends
// changed, so that stored offsets never select other content than the user
// selected.

#include <cstdint>

#include "kelp/selection/selectable.h"

namespace kelp::selection {

// A hash of the key paths and texts strictly between the two ends, in the
// anchor's scope; 0 when there is nothing to compare.
std::uint64_t content_hash(const input::HitView& v, SelectionPoint a, SelectionPoint f);
// Records the content hash and the remembered scope of the current selection.
void settle(const input::HitView& v, SelectionState& s);
// Selects from the start of `from`'s text to the end of `to`'s (one point:
// its whole text), then settles.
void set_range(const input::HitView& v, SelectionState& s, SelectionPoint from, SelectionPoint to);
// The check after a commit; true when it dropped the selection.
bool check_after_commit(const input::HitView& v, SelectionState& s);

}  // namespace kelp::selection
