#pragma once
// After the apply: each virtual stack learns which of its rows holds the
// keyboard focus, so that the row stays built (or is found again) while the
// focus lies inside it.

#include <optional>
#include <string>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/virtual/stack_state.h"

namespace kelp::commit {

void focused_row_keys(runtime::virtual_list::VirtualStacks& stacks, const FlatList& nodes,
                      const std::optional<std::string>& focused);

}  // namespace kelp::commit
