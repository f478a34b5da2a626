#pragma once
// Where pointer searches that scroll start: the painted scroll regions decide which
// scroll container lies under a point, and whether an element painted above it takes
// the pointer first. Before anything was painted the laid-out tree answers instead.

#include <cstdint>
#include <optional>

#include "kelp/input/hit.h"

namespace kelp::input::hit {

// Which scroll containers a search accepts.
enum class ScrollAxis : std::uint8_t { any, vertical };

// The container of the topmost painted scroll region under the point that is eligible
// and scrolls on `axis`.
struct ScrollHit {
  std::uint32_t node = 0;
  std::uint32_t hit_count = 0;  // hit regions painted before the region
};
std::optional<ScrollHit> scroll_region_at(const HitView& v, Point p, ScrollAxis axis);

// The node a search at the point starts from: the topmost eligible hit node when it
// was painted at or above the topmost scroll region under the point, else that
// region's container; the hit node alone without a region.
std::optional<std::uint32_t> start_node_at(const HitView& v, Point p);

// The nearest eligible container from `node` up that scrolls on `axis`.
std::optional<std::uint32_t> enclosing_scroller(const HitView& v, std::uint32_t node, ScrollAxis axis);

// The scroll container a wheel or fling at the point moves: from the start node up,
// the first that scrolls vertically.
std::optional<std::uint32_t> vertical_scroller_at(const HitView& v, Point p);

}  // namespace kelp::input::hit
