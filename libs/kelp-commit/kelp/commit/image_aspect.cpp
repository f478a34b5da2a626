/*
 * Gives picture boxes their ratio in two stages: the flatten writes a known ratio into the layout
 * style, and a later pass compares the recorded ratios with the size table. That pass updates the
 * visual record alone and returns the changed ids, so a new layout is left to its caller.
 */
#include "kelp/commit/image_aspect.h"

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::image_aspect {
namespace {

// Exactly one side is left to the layout: the ratio then gives the other.
bool one_side_auto(const kelp_layout::style::FullStyle& full) {
  return full.size.width.is_auto() != full.size.height.is_auto();
}

}  // namespace

std::optional<float> take_from_image(const el::Decoration* decoration, kelp_layout::style::Style& style,
                                     pixels::ImageSizes& sizes) {
  if (decoration == nullptr || !decoration->image) return std::nullopt;
  const kelp_layout::style::FullStyle full = style.expand();
  if (full.aspect_ratio || !one_side_auto(full)) return std::nullopt;
  const float ratio = sizes.aspect_of(decoration->image->source);
  // An unknown ratio of 0 stays out of the style but is still returned, which sets it apart from a
  // node that takes no ratio.
  if (ratio > 0.0f) style.set_aspect_ratio(ratio);
  return ratio;
}

std::vector<NodeId> refresh(FlatList& nodes, pixels::ImageSizes& sizes) {
  std::vector<NodeId> changed;
  for (FlatNode& n : nodes) {
    const el::Decoration* d = paint_of(n).decoration.get();
    if (!n.visual || !n.visual->image_aspect || d == nullptr || !d->image) continue;
    const float ratio = sizes.aspect_of(d->image->source);
    if (ratio == *n.visual->image_aspect) continue;
    // The record may be shared, so the write goes through visual_mut, which leaves other holders'
    // view as it was.
    el::visual_mut(n.visual).image_aspect = ratio;
    changed.push_back(n.id);
  }
  return changed;
}

}  // namespace kelp::commit::image_aspect
