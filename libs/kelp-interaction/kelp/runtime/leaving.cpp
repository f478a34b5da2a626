#include "kelp/runtime/leaving.h"

#include "kelp/commit/flat_node.h"
#include "kelp/window_state/window_state.h"

namespace kelp::runtime {

bool in_leaving_subtree(const window_state::WindowState& rt, std::uint32_t node) {
  if (!rt.motion) return false;
  for (std::optional<std::uint32_t> i = node; i; i = rt.nodes[*i].parent) {
    if (rt.motion->presence_state(rt.nodes[*i].id).first == kelp_motion::Leaving) return true;
  }
  return false;
}

}  // namespace kelp::runtime
