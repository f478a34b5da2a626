/*
 * Finds the opted-in new nodes whose width goal changes by at least half a point, and measures how
 * far each one's visible content is drawn from its new place. The switches can end the work before
 * a node is read. For a node that qualifies, a present child seen at the last paint is looked up
 * by id in the old list to anchor the drift. Its whole subtree is then marked and added to the
 * caller's id set.
 */
#include "kelp/commit/apply/landing_hold.h"

#include <cmath>
#include <optional>

#include "kelp/commit/apply/node_holdings.h"
#include "kelp/commit/apply/node_lookup.h"
#include "kelp/commit/motion/landing_hold.h"
#include "kelp/commit/node_paint.h"

namespace kelp::commit::apply {
namespace {

// The current frame motion of a node: x, y, width, height.
std::optional<kelp_motion::Rect> frame_value(const kelp_motion::Scene& scene, NodeId id) {
  return scene.rect(id, kelp_motion::prop::Frame);
}

bool holds_option(const FlatNode& n) { return paint_of(n).decoration && paint_of(n).decoration->landing_hold; }

// Indexes `visible` by old node, so the caller must first check that both have the same length.
bool was_visible(std::span<const FlatNode> old_nodes, std::span<const std::uint8_t> visible, std::uint64_t o) {
  const std::uint64_t end = subtree_end(old_nodes, o);
  for (std::uint64_t k = o; k < end; ++k)
    if (visible[k] == 1) return true;
  return false;
}

}  // namespace

std::uint64_t subtree_end(std::span<const FlatNode> nodes, std::uint64_t i) {
  // A parent index below `i`, or none, ends the walk: with parents {none, 0, 0}, the subtree of 0
  // ends at 3 and that of 1 at 2.
  std::uint64_t end = i + 1;
  while (end < nodes.size() && nodes[end].parent && *nodes[end].parent >= i) ++end;
  return end;
}

LandingHold landing_hold(std::span<const FlatNode> new_nodes, std::span<const FlatNode> old_nodes,
                         std::span<const std::uint8_t> visible, const kelp_motion::Scene& scene, const HoldSwitches& sw,
                         std::vector<std::uint8_t> marks, std::unordered_set<NodeId>& held_ids,
                         std::span<const std::uint8_t> holdings) {
  // Emptied first, so the later resize zeroes every byte.
  marks.clear();
  LandingHold out{.marks = std::move(marks)};
  if (sw.instant || sw.tx_no_layout_motion || sw.tx_no_hold || sw.reduced_motion || new_nodes.empty()) return out;
  NodeLookup lookup;
  const bool paint_matches = visible.size() == old_nodes.size();
  // Only a decorated node opts in.
  visit_holding(holdings, new_nodes.size(), {Holding::decoration}, [&](std::uint64_t i) {
    const FlatNode& n = new_nodes[i];
    if (!holds_option(n) || !scene.slot_of(n.id)) return false;
    const auto current = frame_value(scene, n.id);
    if (!current) return false;
    // Compared by goal, not by the width shown: a spring from 200 already heading for 300 is not
    // held again when the new width is 300.
    const auto goal = scene.store.goal_rect_of(n.id, kelp_motion::prop::Frame);
    const float w = goal ? goal->width : current->width;
    if (std::fabs(w - n.frame.width) < 0.5f) return false;
    const std::uint64_t end = subtree_end(new_nodes, i);
    std::optional<std::uint64_t> anchor, first_present;
    for (std::uint64_t k = i + 1; k < end && !anchor; ++k) {
      if (new_nodes[k].parent != i || !commit::motion::presence::counts(scene, new_nodes[k].id)) continue;
      if (!first_present) first_present = k;
      if (!paint_matches) break;
      const Found o = node_for_id(lookup, old_nodes, new_nodes[k].id);
      if (o.found && was_visible(old_nodes, visible, o.index)) anchor = k;
    }
    if (!anchor) anchor = first_present;
    float a = 0;
    if (anchor)
      if (const auto v = frame_value(scene, new_nodes[*anchor].id)) a = v->x - new_nodes[*anchor].frame.x;
    if (out.marks.size() < new_nodes.size()) out.marks.resize(new_nodes.size(), 0);
    for (std::uint64_t k = i; k < end; ++k) {
      out.marks[k] = 1;
      held_ids.insert(new_nodes[k].id);
    }
    // With the node drawn at 10 but laid out at 0, and its anchor at 36 but laid out at 30, the
    // drift is 6 + 10 = 16.
    out.held.push_back({.index = i, .drift = a + (current->x - n.frame.x)});
    return false;
  });
  return out;
}

}  // namespace kelp::commit::apply
