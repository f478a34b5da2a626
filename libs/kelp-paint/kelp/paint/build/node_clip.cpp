/*
 * Picks a node's clip corners in points and turns them into device pixels. The pick drops the sign
 * that marks continuous corners, so the device step reads the form again from the declared radii.
 */
#include "kelp/paint/build/node_clip.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/clip_scopes.h"

namespace kelp::paint::build {

bool continuous_corners(const commit::FlatNode& node) {
  return std::ranges::any_of(paint_of(node).radii, [](float r) { return r < 0; });
}

std::optional<Radii4> node_clip_radii(const commit::FlatNode& node, const std::array<float, 4>& animated) {
  const el::Decoration* d = paint_of(node).decoration.get();
  if (!d) return std::nullopt;
  if (d->clip_radii) return *d->clip_radii;
  if (!d->clip) return std::nullopt;
  // A box with no declared corner ignores animated radii and takes the clip radius, which may be
  // 0.
  if (std::ranges::none_of(paint_of(node).radii, [](float r) { return r != 0; })) {
    return Radii4{d->clip_radius, d->clip_radius, d->clip_radius, d->clip_radius};
  }
  Radii4 out{};
  // Chosen corner by corner: declared 4, 4, 4, 4 with animated 6, 0, 6, 0 gives 6, 4, 6, 4.
  for (std::size_t k = 0; k < 4; ++k) out[k] = std::fabs(animated[k] != 0 ? animated[k] : paint_of(node).radii[k]);
  return out;
}

std::optional<Radii4> node_clip_device_radii(const commit::FlatNode& node, const std::array<float, 4>& animated,
                                             float geometry_scale, float device_scale, float width, float height) {
  const auto radii = node_clip_radii(node, animated);
  if (!radii) return std::nullopt;
  return clip_radii(*radii, geometry_scale, device_scale, width, height, continuous_corners(node));
}

}  // namespace kelp::paint::build
