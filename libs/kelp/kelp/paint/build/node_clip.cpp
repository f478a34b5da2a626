/*
 * Picks a clipping node's corner radii as plain lengths, taking the animated value where it isn't
 * 0 and the declared one elsewhere.
 */
#include "kelp/paint/build/node_clip.h"

#include <algorithm>
#include <cmath>

namespace kelp::paint {

std::optional<Radii4> node_clip_radii(const commit::FlatNode& node, const std::array<float, 4>& animated) {
  const el::Decoration* d = node.props.decoration.get();
  if (!d || !d->clip) return std::nullopt;
  Radii4 out{};
  if (std::ranges::none_of(node.props.radii, [](float r) { return r != 0; })) return out;
  for (std::size_t k = 0; k < 4; ++k) out[k] = std::fabs(animated[k] != 0 ? animated[k] : node.props.radii[k]);
  return out;
}

}  // namespace kelp::paint
