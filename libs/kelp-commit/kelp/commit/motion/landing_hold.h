#pragma once
// Presence filters: leaving elements take no part in scroll extents, hover or
// landing hold, even while they are still drawn.

#include <optional>
#include <span>
#include <unordered_map>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::motion {

namespace landing_hold {
// A direct child of `parent` whose node has a scene node that is not leaving.
bool is_present(std::span<const FlatNode> nodes, std::size_t parent, const kelp_motion::Scene& scene,
                std::size_t index);
}  // namespace landing_hold

namespace presence {

// A node counts for extents and hover when it has a scene node that is not leaving.
bool counts(const kelp_motion::Scene& scene, kelp_motion::NodeId id);
// Hover and hit candidates exclude leaving nodes whatever the other tests say.
bool hover_candidate(const kelp_motion::Scene& scene, kelp_motion::NodeId id);

// The folds over a container's direct children (a NaN value leaves the maximum unchanged).
std::optional<float> content_bottom(std::span<const FlatNode> nodes, std::size_t container,
                                    const kelp_motion::Scene& scene, float reference_top);
std::optional<float> content_bottom_less_pending(std::span<const FlatNode> nodes, std::size_t container,
                                                 const kelp_motion::Scene& scene,
                                                 const std::unordered_map<kelp_motion::NodeId, float>& extents);
std::optional<float> content_bottom_absolute(std::span<const FlatNode> nodes, std::size_t container,
                                             const kelp_motion::Scene& scene, std::span<const FlatNode> other);
std::optional<float> content_bottom_measured(std::span<const FlatNode> nodes, std::size_t container,
                                             const kelp_motion::Scene& scene, float reference_top,
                                             const std::unordered_map<kelp_motion::NodeId, float>& heights);
std::optional<float> content_right(std::span<const FlatNode> nodes, std::size_t container,
                                   const kelp_motion::Scene& scene, float reference_left);
// The largest horizontal scroll offset of a container (callers clamp it at 0).
double max_scroll_x(std::span<const FlatNode> nodes, std::size_t container, const kelp_motion::Scene& scene);

}  // namespace presence
}  // namespace kelp::commit::motion
