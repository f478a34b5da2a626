#include "kelp/motion_gate/record/runtime_elements.h"

#include <unordered_set>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/focusable.h"
#include "kelp/runtime/reads/snapshot.h"
#include "kelp/runtime/runtime.h"
#include "kelp_motion/store/queries.h"

namespace kelp::motion_gate {
namespace {

Box box_of(const el::Rect& r) { return {r.x, r.y, r.width, r.height}; }

runtime::SnapshotScene scene_of(const runtime::Runtime& rt) {
  const kelp_motion::Scene* scene = rt.motion.get();
  return {.nodes = rt.nodes,
          .drawn = rt.input.painted.visual,
          .paint = rt.input.painted.drawn,
          .layers = rt.input.painted.layers,
          .scale = rt.scale,
          .is_exiting = [&rt](std::uint32_t i) { return input::exit_mask::is_exiting(rt, i); },
          .scene_rect = [scene](commit::NodeId id) -> std::optional<el::Rect> {
            const auto r = scene ? scene->resolved(id) : std::nullopt;
            if (!r) return std::nullopt;
            return el::Rect{r->rect[0], r->rect[1], r->rect[2], r->rect[3]};
          }};
}

// Scroll containers whose scroll state moves or springs now.
std::unordered_set<commit::NodeId> active_scrolls(const runtime::Runtime& rt) {
  std::unordered_set<commit::NodeId> out;
  const runtime::virtual_window::Scrolls* scrolls = rt.services.commit ? rt.services.commit->scroll_states() : nullptr;
  if (scrolls == nullptr) return out;
  for (const auto& [id, s] : *scrolls)
    if (s.moving || s.animating) out.insert(id);
  return out;
}

bool under_active_scroll(const runtime::Runtime& rt, std::uint32_t i, const std::unordered_set<commit::NodeId>& active) {
  if (active.empty()) return false;
  for (std::optional<std::uint32_t> k = i; k && *k < rt.nodes.size(); k = rt.nodes[*k].parent)
    if (active.contains(rt.nodes[*k].id)) return true;
  return false;
}

bool in_motion(const runtime::Runtime& rt, commit::NodeId id) {
  return rt.motion && kelp_motion::node_in_motion(rt.motion->store, rt.loops, rt.reduced_motion, id, {});
}

}  // namespace

std::vector<ElementRecord> runtime_elements(const runtime::Runtime& rt) {
  std::vector<ElementRecord> out;
  const runtime::SnapshotScene scene = scene_of(rt);
  const std::unordered_set<commit::NodeId> active = active_scrolls(rt);
  // Nodes without a scene node have no snapshot; their children hang from the nearest
  // ancestor that has one.
  std::vector<std::optional<std::uint32_t>> position(rt.nodes.size());
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const std::optional<runtime::ElementSnapshot> snap = runtime::elements::snapshot(scene, i);
    const commit::FlatNode& n = rt.nodes[i];
    const std::optional<std::uint32_t> parent = n.parent && *n.parent < i ? position[*n.parent] : std::nullopt;
    if (!snap) {
      position[i] = parent;
      continue;
    }
    position[i] = static_cast<std::uint32_t>(out.size());
    out.push_back({.key_path = snap->key_path,
                   .parent = parent,
                   .rect = box_of(snap->rect),
                   .vis = box_of(snap->visible_rect),
                   .opacity = snap->opacity,
                   .scale = snap->paint_scale,
                   .exiting = snap->leaving,
                   .in_scroll = under_active_scroll(rt, i, active),
                   .animating = in_motion(rt, n.id),
                   .role = n.role,
                   .text = snap->text,
                   .focusable = input::is_focusable(rt, i),
                   .fill_alpha = snap->fill.a});
  }
  return out;
}

}  // namespace kelp::motion_gate
