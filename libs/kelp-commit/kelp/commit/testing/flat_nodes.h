#pragma once
// Flat nodes for tests that lay a small tree out by hand.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::testing {

// A node under `parent` with its key path, own key, laid-out rectangle and id.
FlatNode flat_node(std::optional<std::uint32_t> parent, std::string path, std::optional<std::string> key,
                   Rect rect = {}, NodeId id = 0);

}  // namespace kelp::commit::testing
