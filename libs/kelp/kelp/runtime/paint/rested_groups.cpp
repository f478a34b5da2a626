/*
 * Each frame's motion events are scanned cheaply for a settled group-rest track, and only a hit
 * leads to matching events to nodes and ending their tracks.
 */
#include "kelp/runtime/paint/rested_groups.h"

#include <algorithm>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/motion/props.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {

void release_rested_groups(runtime::Runtime& rt) {
  if (!rt.motion) return;
  const auto prop = el::prop_id(el::MotionProp::group_rest);
  const std::span<const kelp_motion::MotionEvent> events = rt.motion->store.events();
  // Most frames settle no group: the node map is only made for one that does.
  const bool any = std::ranges::any_of(events, [&](const kelp_motion::MotionEvent& e) {
    return e.kind == kelp_motion::MotionEvent::Settled && e.prop == prop;
  });
  if (!any) return;
  motion::props::NodeMap map;
  map.reserve(rt.nodes.size());
  for (std::size_t i = 0; i < rt.nodes.size(); ++i) map.emplace(rt.nodes[i].id, i);
  // The scan above matched only kind and property; which nodes may let go is decided here. The
  // indices are collected first, so events is not read while tracks are released.
  const std::vector<std::size_t> rested = motion::props::find_group_rest(events, map, rt.nodes, rt.motion->store);
  for (const std::size_t i : rested) {
    // Mark and track go together, so the node does not stay marked for a released track.
    rt.nodes[i].group_rest = false;
    rt.motion->release(rt.nodes[i].id, prop);
  }
}

}  // namespace kelp::runtime::paint
