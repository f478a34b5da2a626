#pragma once
// Whether a node clips its children, and the corner radii (points, before any scale)
// of that clip: a clipping box clips with its own corners, as they are animated when
// they move, or square when it declares none.

#include <array>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/paint/build/clip_math.h"

namespace kelp::paint {

// `animated`: the node's corner radii as the scene shows them (0 = not animated).
std::optional<Radii4> node_clip_radii(const commit::FlatNode& node, const std::array<float, 4>& animated);

}  // namespace kelp::paint
