#pragma once
// Steps of the paint pass around the scene's frame: before it, leaving nodes that nobody
// can see lose their exits at once; after the builds, elements publish their rectangles.

#include <cstddef>

#include "kelp/commit/apply/unseen.h"
#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/anchor_step.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::paint {

// The leaving nodes among `nodes` (from `live` on, where the ghosts of removed elements
// follow the tree's own nodes) that the last paint drew all but transparent or off
// screen, and that neither show themselves nor through a descendant, leave the scene at
// once: no exit is played that nobody would see. Returns how many left.
std::size_t drop_unseen_exits(std::span<const commit::FlatNode> nodes, std::size_t live,
                              const commit::apply::LastPaint& paint, kelp_motion::Scene& scene);

// Whether the node's element publishes its rectangle to a cell.
bool publishes_rect(const commit::FlatNode& node);

// After the builds: every element that publishes its rectangle (`publishers`, the
// positions in `nodes` of those that do) has it written into its cell (a node that is
// leaving keeps its last one). True when a cell changed, which this window reads
// itself: the frame then needs another to show it.
bool publish_live_rects(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> publishers,
                        std::span<const kelp::paint::build::DrawnRect> drawn, std::span<const std::uint8_t> exiting);

}  // namespace kelp::runtime::paint
