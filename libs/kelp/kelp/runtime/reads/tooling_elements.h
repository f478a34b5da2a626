#pragma once
// The window as the tooling sees it: one record per element of the current
// commit, then one per visible link and one per visible mark of its texts,
// which appear in traces and tree dumps as elements of their own. The frame
// trace, the tree dump and the motion recording read this list after a frame
// has been painted.

#include <string>
#include <unordered_set>
#include <vector>

#include "kelp/runtime/reads/snapshot.h"

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::links {

// Element records in flat order, then link records, then mark records; a
// record's `parent` is its parent's position in the list.
std::vector<runtime::ElementSnapshot> tooling_elements(const runtime::Runtime& rt);

}  // namespace kelp::links

namespace kelp::runtime {

inline std::vector<ElementSnapshot> snapshot_list(const Runtime& rt) { return links::tooling_elements(rt); }

// The key paths of the leaves that draw nothing: no children, no text, no
// field, not focusable, no fill, no visible border and no decoration.
std::unordered_set<std::string> empty_leaf_paths(const Runtime& rt);

}  // namespace kelp::runtime
