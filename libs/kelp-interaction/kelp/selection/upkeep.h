#pragma once
// Keeping the selection attached to the nodes of each new commit. An end whose
// element moved to another key path follows its text when exactly one
// selectable text of the same scope still holds it; an end that resolves
// nowhere, or content between the ends that changed, drops the selection; the
// ends' stored texts are then brought up to date.

#include <optional>
#include <string>

#include "kelp/selection/selectable.h"

namespace kelp::selection {

// The one selectable text, other than the old key's node, whose key names the
// same scope as `old_key` and whose text agrees with `stored` on its first `n`
// bytes; none when there is none or more than one.
std::optional<std::uint32_t> rebind_candidate(const input::HitView& v, std::string_view old_key, std::string_view stored,
                                              std::uint64_t n);

// Notices given under the old anchor path and its ancestors' paths move to the
// node `to` and its ancestors, pair by pair.
void move_notices(const input::HitView& v, window_state::Selection& sel, std::string_view old_key, std::uint32_t to);

// The upkeep after a commit; true when it dropped the selection.
bool after_commit(const input::HitView& v, window_state::Selection& sel);

}  // namespace kelp::selection
