#include "kelp/motion_gate/record/runtime_elements.h"

#include <unordered_set>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/store/queries.h"

namespace kelp::motion_gate {
namespace {

Box box_of(const el::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Scroll containers whose scroll state moves or springs now.
std::unordered_set<commit::NodeId> active_scrolls(const runtime::Runtime& rt) {
  std::unordered_set<commit::NodeId> out;
  const runtime::virtual_window::Scrolls* scrolls = rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
  if (scrolls == nullptr) return out;
  for (const auto& [id, s] : *scrolls)
    if (s.moving || s.animating) out.insert(id);
  return out;
}

bool under_active_scroll(const runtime::Runtime& rt, std::optional<std::uint32_t> node,
                         const std::unordered_set<commit::NodeId>& active) {
  if (active.empty()) return false;
  for (std::optional<std::uint32_t> k = node; k && *k < rt.nodes.size(); k = rt.nodes[*k].parent)
    if (active.contains(rt.nodes[*k].id)) return true;
  return false;
}

// Some motion of the node runs now. The snapshot's reason bits also count tracks that have
// come to rest, which would hide every later step of an element that once moved.
bool in_motion(const runtime::Runtime& rt, std::optional<std::uint32_t> node, bool loops) {
  if (loops) return true;
  if (!rt.motion || !node || *node >= rt.nodes.size()) return false;
  return kelp_motion::node_in_motion(rt.motion->store, rt.loops, rt.reduced_motion, rt.nodes[*node].id, {});
}

}  // namespace

std::vector<ElementRecord> runtime_elements(const runtime::Runtime& rt) {
  const std::unordered_set<commit::NodeId> active = active_scrolls(rt);
  std::vector<ElementRecord> out;
  for (runtime::ElementSnapshot& s : runtime::snapshot_list(rt)) {
    out.push_back({.key_path = std::move(s.key_path),
                   .parent = s.parent,
                   .rect = box_of(s.rect),
                   .vis = box_of(s.visible_rect),
                   .opacity = s.opacity,
                   .scale = s.paint_scale,
                   .loop_phase = s.loop_phase,
                   .exiting = s.leaving,
                   .in_scroll = under_active_scroll(rt, s.node, active),
                   .animating = in_motion(rt, s.node, s.loop_phase.has_value()),
                   .role = s.role,
                   .text = std::move(s.text),
                   .focusable = s.focusable,
                   .fill_alpha = s.fill.a});
  }
  return out;
}

}  // namespace kelp::motion_gate
