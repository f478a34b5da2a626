/*
 * Looks up a node's paint clip and carries it through its layer if it has one.
 */
#include "kelp/runtime/reads/effective_clip.h"

namespace kelp::runtime {

draw::Vec4 effective_clip_rect(std::optional<std::size_t> node, std::span<const PaintEntry> entries,
                                 std::span<const TurnedLayer> layers) {
  if (!node || *node >= entries.size()) return draw::CLIP_UNBOUNDED;
  const PaintEntry& e = entries[*node];
  // Layer numbers start at 1, and 0 means none: layer 2 is `layers[1]`. A number past the list
  // leaves the clip unmapped.
  if (e.layer == 0 || e.layer > layers.size()) return e.clip;
  const TurnedLayer& layer = layers[e.layer - 1];
  const draw::Vec4 mapped =
      e.clip == draw::CLIP_UNBOUNDED ? draw::CLIP_UNBOUNDED : turn::map_bounds(layer.transform, e.clip);
  return turn::intersect(layer.clip, mapped);
}

}  // namespace kelp::runtime
