#pragma once
// The live sources of one committed node: its live text and its bindings.

#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/binding.h"

namespace kelp::runtime::live {

// The node's live text cell, or null.
const Live<std::string>* live_text(const commit::FlatNode& node);
// The node's bindings (empty when it has none).
const std::vector<el::Binding>& bindings(const commit::FlatNode& node);
bool reads_live(const commit::FlatNode& node);

}  // namespace kelp::runtime::live
