#pragma once
// A key path looked up in a retained list: through the path map to a node id, through
// the id map to a position, and taken only when the node there carries that very id
// and path (a stale entry of either map finds nothing).

#include <optional>
#include <string_view>

#include "kelp/commit/flatten.h"

namespace kelp::commit {

std::optional<std::size_t> find_path(std::string_view path, const FlatList& nodes, const PathMap& paths,
                                     const IdMap& ids);

}  // namespace kelp::commit
