/*
 * Measures how far a container's direct children reach, leaving out those that are on their way
 * out. The content functions each hand a per-child value to one shared fold, which keeps the
 * largest; the horizontal scroll range builds on the same fold. Everything relies on the flat list
 * holding a container's descendants in one run right after it.
 */
#include "kelp/commit/motion/landing_hold.h"

#include <cmath>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::motion {
namespace {

// The maximum of `value` over the counting direct children, or `seed` when none contributes;
// without a seed that is an empty optional, not 0. `skip` leaves out a child the seed already
// stands for.
template <class F>
std::optional<float> fold(std::span<const FlatNode> nodes, std::size_t container, const kelp_motion::Scene& scene,
                          F value, std::optional<float> seed = std::nullopt, std::size_t skip = SIZE_MAX) {
  std::optional<float> best = seed;
  for (std::size_t i = container + 1; i < nodes.size(); ++i) {
    const auto parent = nodes[i].parent;
    // A node without a parent, or with one before the container, lies outside the subtree, so the
    // walk ends there instead of reading the rest of the list.
    if (!parent || *parent < container) break;
    // Deeper descendants are passed over, not ended on: later direct children may follow them.
    if (*parent != container || i == skip || !presence::counts(scene, nodes[i].id)) continue;
    const float v = value(i);
    if (std::isnan(v)) continue;
    if (!best || v > *best) best = v;
  }
  return best;
}

}  // namespace

namespace landing_hold {

// An index past the end gives false, so a stale index may be passed; a root never matches, as its
// parent is empty.
bool is_present(std::span<const FlatNode> nodes, std::size_t parent, const kelp_motion::Scene& scene,
                std::size_t index) {
  return index < nodes.size() && nodes[index].parent == parent && presence::counts(scene, nodes[index].id);
}

}  // namespace landing_hold

namespace presence {

// A negative state stands for a node the scene does not have.
bool counts(const kelp_motion::Scene& scene, kelp_motion::NodeId id) {
  const auto state = scene.presence_state(id).first;
  return state >= 0 && state != kelp_motion::Leaving;
}

// Unlike `counts`, a node with a negative state passes here; only leaving ones are refused.
bool hover_candidate(const kelp_motion::Scene& scene, kelp_motion::NodeId id) {
  return scene.presence_state(id).first != kelp_motion::Leaving;
}

std::optional<float> content_bottom(std::span<const FlatNode> nodes, std::size_t container,
                                    const kelp_motion::Scene& scene, float reference_top) {
  return fold(nodes, container, scene, [&](std::size_t i) { return nodes[i].rect.y1 - reference_top; });
}

std::optional<float> content_bottom_less_pending(std::span<const FlatNode> nodes, std::size_t container,
                                                 const kelp_motion::Scene& scene,
                                                 const std::unordered_map<kelp_motion::NodeId, float>& extents) {
  // A child whose recorded extent lies below its bottom edge is pulled up by the difference:
  // bottom 100 with extent 120 gives 80, while extent 90 leaves 100.
  return fold(nodes, container, scene, [&](std::size_t i) {
    float pending = 0.0f;
    if (auto it = extents.find(nodes[i].id); it != extents.end()) {
      pending = std::fmax(0.0f, it->second - nodes[i].rect.y1);
    }
    return nodes[i].rect.y1 - pending;
  });
}

std::optional<float> content_bottom_absolute(std::span<const FlatNode> nodes, std::size_t container,
                                             const kelp_motion::Scene& scene, std::span<const FlatNode> other) {
  // Children are picked by `nodes` but measured in `other` at the same index; one beyond its end
  // yields NaN, which the fold drops.
  return fold(nodes, container, scene, [&](std::size_t i) {
    return i < other.size() ? other[i].rect.y1 : std::nanf("");
  });
}

std::optional<float> content_bottom_measured(std::span<const FlatNode> nodes, std::size_t container,
                                             const kelp_motion::Scene& scene, float reference_top,
                                             const std::unordered_map<kelp_motion::NodeId, float>& heights) {
  return fold(nodes, container, scene, [&](std::size_t i) {
    auto it = heights.find(nodes[i].id);
    // A recorded height replaces the laid-out one, while the top edge stays: top 40, reference 10
    // and height 25 give 55.
    const float h = it != heights.end() ? it->second : nodes[i].rect.y1 - nodes[i].rect.y0;
    return nodes[i].rect.y0 - reference_top + h;
  });
}

std::optional<float> content_right(std::span<const FlatNode> nodes, std::size_t container,
                                   const kelp_motion::Scene& scene, float reference_left) {
  return fold(nodes, container, scene, [&](std::size_t i) { return nodes[i].rect.x1 - reference_left; });
}

// `container` must be a valid index. With a container from 0 to 300 and children ending at 250 and
// 420, the seed is 250, the fold gives 420 and the result is 120.
double max_scroll_x(std::span<const FlatNode> nodes, std::size_t container, const kelp_motion::Scene& scene) {
  const FlatNode& c = nodes[container];
  const double width = static_cast<double>(c.rect.x1) - static_cast<double>(c.rect.x0);
  std::size_t first = SIZE_MAX;
  for (std::size_t i = container + 1; i < nodes.size(); ++i) {
    const auto parent = nodes[i].parent;
    if (!parent || *parent < container) break;
    if (*parent == container && counts(scene, nodes[i].id)) {
      first = i;
      break;
    }
  }
  // With no counting child the result is the negated width.
  if (first == SIZE_MAX) return 0.0 - width;
  const float seed = nodes[first].rect.x1 - c.rect.x0;
  const auto best = fold(nodes, container, scene, [&](std::size_t i) { return nodes[i].rect.x1 - c.rect.x0; }, seed, first);
  return static_cast<double>(*best) - width;
}

}  // namespace presence
}  // namespace kelp::commit::motion
