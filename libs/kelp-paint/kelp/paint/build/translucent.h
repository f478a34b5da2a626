#pragma once
// Before the walk: the partially transparent children of parents whose children fade
// as separate groups, and the hover amount each node hands to its children.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/sequences/sequence_table.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::paint::build {

struct TranslucentMarks {
  std::vector<std::uint8_t> marks;  // empty while the option is off
  std::vector<float> group_hover;   // per node, its hover amount for its children
};

// Whether the node's hover amount is its own (read from the store) rather than its
// parent's: it has a hover colour, or it lights up with a hover group.
bool reads_own_hover(const commit::FlatNode& node);

// The node's group-rest pair (rest, hovered): its decoration's, else (1, 1) while its
// group-rest track moves back to rest after the pair went away, else none.
std::optional<std::pair<float, float>> group_rest_pair(const commit::FlatNode& node);

// Visits the nodes in paint order (positions past the list: document order).
void mark_translucent(std::span<const commit::FlatNode> nodes, std::span<const std::size_t> paint_order,
                      const kelp_motion::Scene& scene, const sequences::SequenceTable* sequences,
                      TranslucentMarks& out);

}  // namespace kelp::paint::build
