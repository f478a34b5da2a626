/*
 * Moves scroll containers so that requested elements end up at their wanted distance below the
 * container's top, and decides which requests stay pending. correct_requests finds target and
 * container through place, turns the drawn distance into an offset change, and lets move_container
 * apply it. keep_request looks the target up again and weighs the request against a container
 * pinned to its end.
 */
#include "kelp/paint/pass/correct_requests.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "kelp/commit/scroll_requests.h"
#include "kelp/el/visual.h"

namespace kelp::paint::pass {
namespace {

constexpr double kLeastChange = 1.0 / 64.0;
// Catches moves that the clamp swallows, such as a downward change on a container already at its
// end.
constexpr double kSameOffset = 1e-5;
constexpr float kLeastZoom = 1e-4f;
constexpr float kNearEnd = 0.5f;

bool exiting(const DrawnTree& tree, std::uint32_t i) { return i < tree.exiting.size() && tree.exiting[i] != 0; }

bool sticks_to_end(const commit::FlatNode& n) {
  return n.visual && n.visual->scroll_kind == el::ScrollKind::StickToEnd;
}

// The first node at the target's key path, when it is not leaving, and its nearest
// vertical scroll container when that is the one the request names.
struct Placed {
  std::uint32_t target = 0;
  std::uint32_t container = 0;
};
std::optional<Placed> place(const DrawnTree& tree, const ScrollRequest& q) {
  // Drawn rectangles are read by node index, so lists of different length cannot be matched.
  if (tree.drawn.size() != tree.nodes.size()) return std::nullopt;
  for (std::uint32_t i = 0; i < tree.nodes.size(); ++i) {
    // Passing over a leaving node lets the search go on to a later node with the same key path.
    if (tree.nodes[i].key_path != q.target || exiting(tree, i)) continue;
    const std::optional<std::uint32_t> parent = tree.nodes[i].parent;
    if (!parent) return std::nullopt;
    const std::optional<std::uint32_t> c = commit::scroll_requests::container_of(tree.nodes, *parent, false, true);
    if (!c || tree.nodes[*c].key_path != q.container) return std::nullopt;
    return Placed{.target = i, .container = *c};
  }
  return std::nullopt;
}

float zoom_of(const DrawnTree& tree, std::uint32_t i) {
  // Nodes without a paint state count as unzoomed.
  return i < tree.states.size() ? tree.states[i].zoom : 1.0f;
}

// Moves the container's vertical offset by `change`; true when it moved.
bool move_container(commit::ScrollState& s, double change, bool sticks) {
  const double to = std::clamp(s.y.offset + change, 0.0, s.y.max);
  if (std::fabs(to - s.y.offset) < kSameOffset) return false;
  s.y.offset = to;
  // Velocity, target and the animating flag go together, so no part of an earlier motion stays in
  // the state.
  s.y.velocity.reset();
  s.y.target.reset();
  s.animating = false;
  // The pin is decided anew on each move. With a maximum of 300, a downward move to 299.6 pins
  // because it reaches 299.5, and an upward move always unpins.
  s.pinned = sticks && change >= 0 && to >= s.y.max - kNearEnd;
  s.moved_by_request = true;
  return true;
}

}  // namespace

bool correct_requests(const DrawnTree& tree, std::span<const ScrollRequest> pending, commit::ScrollStates& states) {
  bool moved = false;
  for (const ScrollRequest& q : pending) {
    const std::optional<Placed> p = place(tree, q);
    if (!p) continue;
    const float zoom = zoom_of(tree, p->container);
    // A zoom near zero would blow up the division below, and the negated comparison also turns
    // away NaN.
    if (!(zoom > kLeastZoom)) continue;
    // Drawn distances include the zoom and offsets do not: 60 points at zoom 2 change the offset
    // by 30.
    const double change =
        static_cast<double>((tree.drawn[p->target].y - tree.drawn[p->container].y) - q.relative_top) /
        static_cast<double>(zoom);
    if (std::fabs(change) < kLeastChange) continue;
    const commit::FlatNode& c = tree.nodes[p->container];
    const auto state = states.find(c.id);
    if (state == states.end()) continue;
    // The call stands before the ||, otherwise an earlier move would short-circuit it and later
    // requests would not be applied.
    moved = move_container(state->second, change, sticks_to_end(c)) || moved;
  }
  return moved;
}

bool keep_request(const DrawnTree& tree, const commit::ScrollStates& states, const ScrollRequest& q) {
  const auto target = std::ranges::find(tree.nodes, q.target, &commit::FlatNode::key_path);
  if (target == tree.nodes.end()) return true;
  if (!target->parent) return false;
  const std::optional<std::uint32_t> c =
      commit::scroll_requests::container_of(tree.nodes, *target->parent, false, true);
  if (!c) return false;
  const auto state = states.find(tree.nodes[*c].id);
  // With no scroll state, or no pin, there is no end to compete with the request, so it stays.
  if (state == states.end() || !state->second.pinned) return true;
  const auto t = static_cast<std::size_t>(target - tree.nodes.begin());
  if (tree.drawn.size() != tree.nodes.size()) return true;
  // In a pinned container a row drawn at 60 stays pending for a wanted top of 59.5 and is given up
  // for 59.
  return tree.drawn[t].y - tree.drawn[*c].y <= q.relative_top + kNearEnd;
}

}  // namespace kelp::paint::pass
