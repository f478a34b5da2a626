#pragma once
// What select-all selects: every text of the scope the anchor lies in, the
// anchor's own text when it has no scope, or, with nothing selected, the
// scope last selected in, else the window's one scope.

#include <optional>
#include <string>

#include "kelp/selection/selectable.h"

namespace kelp::selection {

// Selects and answers the key path of what was selected (for the log); none
// when there was nothing to select, and the selection is then unchanged.
std::optional<std::string> select_all(const input::HitView& v, window_state::SelectionState& s);

}  // namespace kelp::selection
