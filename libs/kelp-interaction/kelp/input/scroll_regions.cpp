/*
 * Picks nodes at a point from one of two sources: the regions of the last paint, walked from the
 * last painted back, or the node list from its end while the painted index is empty. Painted
 * regions name nodes by id, so each is looked up and checked against the current list before use.
 * The vertical search takes the start node found this way and climbs its parents.
 */
#include "kelp/input/scroll_regions.h"

#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::input::hit {
namespace {

bool scrolls_on(const commit::FlatNode& n, ScrollAxis axis) {
  const el::VisualRecord* visual = n.visual_record();
  if (visual == nullptr || !visual->scrolls()) return false;
  return axis == ScrollAxis::any || visual->scrolls_y();
}

bool painted(const HitView& v) { return !v.painted->index.empty(); }

// Before the first paint: the last node in list order that scrolls and contains the point.
std::optional<std::uint32_t> laid_out_scroller(const HitView& v, Point p, ScrollAxis axis) {
  // The test reads i before lowering it, so the body sees size - 1 down to 0 and an empty list is
  // never indexed.
  for (std::uint32_t i = static_cast<std::uint32_t>(v.nodes.size()); i-- > 0;) {
    if (scrolls_on(v.nodes[i], axis) && eligible(v, i) && node_contains(v, i, p)) return i;
  }
  return std::nullopt;
}

struct HitNode {
  std::uint32_t node = 0;
  std::uint32_t position = 0;  // its region's place in paint order
};
std::optional<HitNode> topmost_hit(const HitView& v, Point p) {
  const std::vector<window_state::HitRegion>& regions = v.painted->hit_regions;
  for (std::uint32_t k = static_cast<std::uint32_t>(regions.size()); k-- > 0;) {
    if (!keyed_rect_contains(v, regions[k].id, regions[k].rect, p)) continue;
    const auto at = v.painted->index.find(regions[k].id);
    // The bound test must stay ahead of eligible, since a painted position may lie past the end of
    // the current list. A region that fails lets the search go on to the one painted below it.
    if (at == v.painted->index.end() || at->second >= v.nodes.size() || !eligible(v, at->second)) continue;
    return HitNode{.node = at->second, .position = k};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScrollHit> scroll_region_at(const HitView& v, Point p, ScrollAxis axis) {
  const std::vector<window_state::ScrollRegion>& regions = v.painted->scroll_regions;
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    if (!keyed_rect_contains(v, it->id, it->rect, p)) continue;
    const auto at = v.painted->index.find(it->id);
    if (at == v.painted->index.end() || at->second >= v.nodes.size()) continue;
    if (!eligible(v, at->second) || !scrolls_on(v.nodes[at->second], axis)) continue;
    return ScrollHit{.node = at->second, .hit_count = it->hit_count};
  }
  return std::nullopt;
}

std::optional<std::uint32_t> start_node_at(const HitView& v, Point p) {
  if (!painted(v)) {
    // The region node, unless a scroll container lies inside it: then the container.
    const std::optional<std::uint32_t> region = region_at(v, p);
    const std::optional<std::uint32_t> container = laid_out_scroller(v, p, ScrollAxis::any);
    if (!region || !container) return region ? region : container;
    // Meeting the region among the container's ancestors proves the container is the deeper one.
    // If both are the same node the loop finds nothing, and returning the region gives the same
    // answer.
    for (std::optional<std::uint32_t> a = v.nodes[*container].parent; a; a = v.nodes[*a].parent)
      if (*a == *region) return container;
    return region;
  }
  const std::optional<HitNode> hit = topmost_hit(v, p);
  const std::optional<ScrollHit> scroll = scroll_region_at(v, p, ScrollAxis::any);
  if (!scroll) return hit ? std::optional(hit->node) : std::nullopt;
  // Positions count from zero: with a hit_count of 3, hits 0 to 2 were painted before the scroll
  // region and lose to it, while hit 3 came after and wins.
  if (hit && hit->position >= scroll->hit_count) return hit->node;
  return scroll->node;
}

std::optional<std::uint32_t> enclosing_scroller(const HitView& v, std::uint32_t node, ScrollAxis axis) {
  for (std::optional<std::uint32_t> a = node; a; a = v.nodes[*a].parent) {
    // An ineligible ancestor ends the climb rather than being skipped, so nothing above it
    // scrolls.
    if (!eligible(v, *a)) return std::nullopt;
    if (scrolls_on(v.nodes[*a], axis)) return a;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> vertical_scroller_at(const HitView& v, Point p) {
  if (!painted(v)) return laid_out_scroller(v, p, ScrollAxis::vertical);
  // The start may be a container that only scrolls sideways; the climb then passes it and reaches
  // a vertical one around it.
  const std::optional<std::uint32_t> start = start_node_at(v, p);
  return start ? enclosing_scroller(v, *start, ScrollAxis::vertical) : std::nullopt;
}

}  // namespace kelp::input::hit
