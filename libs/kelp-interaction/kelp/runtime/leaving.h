#pragma once
// Whether a retained node is on its way out: it or one of its ancestors is
// leaving while its exit motion runs.

#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"

namespace kelp_motion {
class Scene;
}  // namespace kelp_motion

namespace kelp::runtime {

// `motion` is the window's motion scene; without one nothing is leaving.
bool in_leaving_subtree(std::span<const commit::FlatNode> nodes, const kelp_motion::Scene* motion, std::uint32_t node);

}  // namespace kelp::runtime
