/*
 * Ends exits nobody would see and writes drawn rectangles into cells. Both steps match per-node
 * arrays to the node list by position, so these must describe the same list. The paint runs the
 * first before the scene settles, the second after its build.
 */
#include "kelp/runtime/paint/pass_steps.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/motion/tracks.h"
#include "kelp/el/visual.h"

namespace kelp::runtime::paint {

namespace {

// An opacity of 0.001 counts as hidden, 0.002 does not.
constexpr float kUnseenOpacity = 1.0f / 512.0f;

}  // namespace

std::size_t drop_unseen_exits(std::span<const commit::FlatNode> nodes, std::size_t live,
                              const commit::apply::LastPaint& paint, kelp_motion::Scene& scene) {
  // With unequal sizes, position i of the paint could belong to another node.
  if (scene.leaving_count() == 0 || !paint.valid || paint.opacity.size() != nodes.size()) return 0;
  std::optional<std::vector<std::uint8_t>> unseen;  // worked out once, for the first candidate
  std::size_t dropped = 0;
  for (std::size_t i = live; i < nodes.size(); ++i) {
    const bool hidden = paint.opacity[i] < kUnseenOpacity || paint.visible[i] == 0;
    if (!hidden || scene.presence_state(nodes[i].id).first != kelp_motion::Leaving) continue;
    if (!unseen) unseen = commit::motion::MotionTracks::sync(paint, nodes);
    if (i < unseen->size() && (*unseen)[i] != 0) {
      // Only the scene changes; `nodes` keeps its positions for the rest of the loop.
      scene.remove_id(nodes[i].id);
      ++dropped;
    }
  }
  return dropped;
}

bool publishes_rect(const commit::FlatNode& node) { return node.visual && node.visual->rect_out; }

bool publish_live_rects(std::span<const commit::FlatNode> nodes, std::span<const std::uint32_t> publishers,
                        std::span<const kelp::paint::build::DrawnRect> drawn, std::span<const std::uint8_t> exiting) {
  // `set` stands left of `||`, so one changed cell does not stop later writes.
  bool changed = false;
  const std::size_t n = std::min(nodes.size(), drawn.size());
  for (const std::uint32_t i : publishers) {
    if (i >= n || (i < exiting.size() && exiting[i] != 0)) continue;
    // Publishers must satisfy publishes_rect, since both pointers are dereferenced here.
    const el::VisualRecord* v = nodes[i].visual.get();
    const kelp::paint::build::DrawnRect& d = drawn[i];
    // A rectangle with a NaN side is not written; the others are clamped to finite values.
    changed = v->rect_out->set({d.x, d.y, d.w, d.h}) || changed;
  }
  return changed;
}

}  // namespace kelp::runtime::paint
