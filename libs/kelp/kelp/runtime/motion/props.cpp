/*
 * Turns settle events into flat node indices, skipping other kinds and properties and nodes the
 * map lacks.
 */
#include "kelp/runtime/motion/props.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"

namespace kelp::runtime::motion::props {

std::vector<std::size_t> find_group_rest(std::span<const kelp_motion::MotionEvent> events, const NodeMap& node_map,
                                         std::span<const FlatNode> nodes, const kelp_motion::Store& store) {
  std::vector<std::size_t> out;
  for (const kelp_motion::MotionEvent& e : events) {
    if (e.kind != kelp_motion::MotionEvent::Settled || e.prop != el::prop_id(el::MotionProp::group_rest)) continue;
    auto it = node_map.find(e.node);
    if (it == node_map.end() || it->second >= nodes.size()) continue;
    // A settle event alone is not enough, because the store may be running the property again; two
    // qualifying events for one node yield its index twice.
    if (nodes[it->second].group_rest && !store.is_running(e.node, el::prop_id(el::MotionProp::group_rest))) {
      out.push_back(it->second);
    }
  }
  return out;
}

}  // namespace kelp::runtime::motion::props
