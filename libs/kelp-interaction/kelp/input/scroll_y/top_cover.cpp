#include "kelp/input/scroll_y/top_cover.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/visual.h"

namespace kelp::input::scroll_y {
namespace {

// Half a point of slack for being fully in view.
constexpr float kInView = 0.5f;

// What the last paint drew for one node: found through the node's id, so a commit
// since the paint that moved nodes in the list does not misplace them.
struct Drawn {
  el::Rect rect;
  float shift = 0;  // its sticky shift, positive when drawn shifted down
};

std::optional<Drawn> drawn(const window_state::PaintedInput& painted, const commit::FlatNode& n) {
  const auto at = painted.index.find(n.id);
  if (at == painted.index.end() || at->second >= painted.visual.size()) return std::nullopt;
  const std::uint32_t i = at->second;
  return Drawn{.rect = painted.visual[i], .shift = i < painted.sticky_shift.size() ? painted.sticky_shift[i] : 0.0f};
}

// Left-edge sticky elements stick sideways and cover no band at the top.
bool sticks_sideways(const commit::FlatNode& n) {
  return n.visual && n.visual->sticky && n.visual->sticky->edge == el::StickyEdge::Left;
}

// A shift other than 0 (NaN counts) on a node that does not stick sideways.
bool stuck(const window_state::PaintedInput& painted, const commit::FlatNode& n) {
  const std::optional<Drawn> d = drawn(painted, n);
  return d && !(d->shift == 0.0f) && !sticks_sideways(n);
}

std::optional<std::uint32_t> first_with(std::span<const commit::FlatNode> nodes, std::string_view key, bool own_too) {
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].key_path == key || (own_too && nodes[i].key && *nodes[i].key == key)) return i;
  }
  return std::nullopt;
}

// The stuck element on the way from the target up to (not including) the container.
std::optional<std::uint32_t> stuck_holder(std::span<const commit::FlatNode> nodes,
                                          const window_state::PaintedInput& painted, std::uint32_t target,
                                          std::uint32_t container) {
  for (std::optional<std::uint32_t> k = target; k && *k != container; k = nodes[*k].parent) {
    if (stuck(painted, nodes[*k])) return k;
  }
  return std::nullopt;
}

}  // namespace

TopCover top_cover(std::span<const commit::FlatNode> nodes, const window_state::PaintedInput& painted,
                   std::string_view container_key, std::string_view target_key) {
  if (painted.sticky_shift.empty()) return {};
  const std::optional<std::uint32_t> c = first_with(nodes, container_key, false);
  if (!c) return {};
  const std::optional<Drawn> view = drawn(painted, nodes[*c]);
  if (!view) return {};
  const float top = view->rect.y;
  const float bottom = top + view->rect.height;
  std::optional<std::uint32_t> holder;
  if (const std::optional<std::uint32_t> t = first_with(nodes, target_key, true)) {
    holder = stuck_holder(nodes, painted, *t, *c);
    const std::optional<Drawn> target = drawn(painted, nodes[*t]);
    if (holder && target && target->rect.y >= top - kInView &&
        target->rect.y + target->rect.height <= bottom + kInView) {
      return {.stuck_and_visible = true};
    }
  }
  float cover = 0;
  for (std::uint32_t k = 0; k < nodes.size(); ++k) {
    const commit::FlatNode& n = nodes[k];
    if (k == holder || !n.parent || sticks_sideways(n)) continue;
    const std::optional<Drawn> d = drawn(painted, n);
    if (!d || !(d->shift > 0.0f)) continue;
    if (commit::scroll_requests::container_of(nodes, *n.parent, false, true) != c) continue;
    const float covered = d->rect.y + d->rect.height - top;
    if (!std::isnan(covered)) cover = std::max(cover, covered);
  }
  return {.height = cover};
}

}  // namespace kelp::input::scroll_y
