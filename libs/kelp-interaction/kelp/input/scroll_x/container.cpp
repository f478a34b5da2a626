/*
 * Scans the current node list for sideways scrolling containers, by point from the back and by id
 * from the front, with one shared test for what qualifies.
 */
#include "kelp/input/scroll_x/container.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/input/view.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::scroll_x {

// `i` must be a valid position, as it is not checked here.
bool is_horizontal_container(const HitView& v, std::uint32_t i) {
  const el::VisualRecord* visual = v.nodes[i].visual_record();
  return visual != nullptr && visual->scrolls_x() && hit::eligible(v, i);
}

std::optional<std::uint32_t> container_at(const window_state::WindowState& rt, Point p) {
  const HitView v = hit_view(rt);
  for (std::uint32_t i = static_cast<std::uint32_t>(rt.nodes.size()); i-- > 0;) {
    if (is_horizontal_container(v, i) && hit::node_contains(v, i, p)) return i;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> live_container(const window_state::WindowState& rt, commit::NodeId id) {
  const HitView v = hit_view(rt);
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    // The first node with the id decides; if it no longer qualifies, the search ends with none.
    if (rt.nodes[i].id == id) return is_horizontal_container(v, i) ? std::optional(i) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kelp::input::scroll_x
