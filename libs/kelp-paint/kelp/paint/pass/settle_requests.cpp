/*
 * Corrects scroll offsets after layout, so that a requested element is drawn at the offset its
 * request asks for. settle_requests finds each request's element and container in the drawn tree,
 * turns the drawn error into a scroll change and applies it. release_settled then drops the
 * requests whose element and container can be found, by the same lookup, so it has to run after
 * the settling.
 */
#include "kelp/paint/pass/settle_requests.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "kelp/commit/scroll_requests.h"

namespace kelp::paint::pass {
namespace {

constexpr double kLeastChange = 1.0 / 64.0;
constexpr double kSameOffset = 1e-5;
constexpr float kLeastZoom = 1e-4f;

struct Placed {
  std::uint32_t target = 0;
  std::uint32_t container = 0;
};

bool exiting(const DrawnTree& tree, std::uint32_t i) { return i < tree.exiting.size() && tree.exiting[i] != 0; }

// The request's element (the first node of its key path that is not leaving) and its
// nearest vertical scroll container, when that is the container the request names.
std::optional<Placed> place(const DrawnTree& tree, const ScrollRequest& q) {
  // `drawn` is read with node positions below, so its length must match the node list.
  if (q.viewport.empty() || tree.drawn.size() != tree.nodes.size()) return std::nullopt;
  const std::string_view key = q.inner ? std::string_view(*q.inner) : std::string_view(q.target);
  for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
    if (tree.nodes[i].key_path != key || exiting(tree, i)) continue;
    const std::optional<std::uint32_t> parent = tree.nodes[i].parent;
    // A root has no container above it. The search ends here, without trying later nodes of the
    // same key path.
    if (!parent) return std::nullopt;
    const std::optional<std::uint32_t> c = commit::scroll_requests::container_of(tree.nodes, *parent, false, true);
    if (!c || tree.nodes[*c].key_path != q.viewport) return std::nullopt;
    return Placed{.target = i, .container = *c};
  }
  return std::nullopt;
}

float zoom_of(const DrawnTree& tree, std::uint32_t i) {
  return i < tree.states.size() ? tree.states[i].zoom : 1.0f;
}

// Moves the container's vertical offset by `change`; true when it moved.
bool move_container(commit::ScrollState& s, double change) {
  // A negative maximum leaves the offset as it is.
  if (s.y.max < 0) return false;
  const double to = std::clamp(s.y.offset + change, 0.0, s.y.max);
  // A container already at its limit does not count as moved and keeps its velocity and target.
  if (std::fabs(to - s.y.offset) <= kSameOffset) return false;
  s.y.offset = to;
  s.y.velocity.reset();
  s.y.target.reset();
  s.animating = false;
  s.moved_by_request = true;
  return true;
}

}  // namespace

bool settle_requests(const DrawnTree& tree, std::span<const ScrollRequest> pending, commit::ScrollStates& states) {
  bool moved = false;
  for (const ScrollRequest& q : pending) {
    const std::optional<Placed> p = place(tree, q);
    if (!p) continue;
    const float zoom = zoom_of(tree, p->container);
    // The zoom divides below; the negated test also skips a NaN zoom.
    if (!(zoom > kLeastZoom)) continue;
    const auto state = states.find(tree.nodes[p->container].id);
    if (state == states.end()) continue;
    // Drawn distances include the zoom, scroll offsets do not. An element 60 below the container's
    // top with a wanted offset of 20 at zoom 2 needs a change of (60 - 20) / 2 = 20.
    const double change =
        static_cast<double>(tree.drawn[p->target].y - tree.drawn[p->container].y - q.offset) / static_cast<double>(zoom);
    if (std::fabs(change) < kLeastChange) continue;
    // The call stands before `|| moved`, so that an earlier move does not short-circuit it away.
    moved = move_container(state->second, change) || moved;
  }
  return moved;
}

void release_settled(const DrawnTree& tree, std::vector<ScrollRequest>& pending) {
  std::erase_if(pending, [&](const ScrollRequest& q) { return place(tree, q).has_value(); });
}

}  // namespace kelp::paint::pass
