#pragma once
// Whether a node clips its children, and the corner radii of that clip. Explicit clip
// corners clip whatever the clip flag says; otherwise a clipping box clips with its own
// corners, as they are animated when they move, or, when it declares none, with the
// decoration's clip radius on all four corners.

#include <array>
#include <optional>

#include "kelp/commit/flat_list.h"
#include "kelp/paint/build/clip_math.h"

namespace kelp::paint::build {

// Whether the element's corners are drawn continuous (declared as negative radii).
bool continuous_corners(const commit::FlatNode& node);

// The clip radii in points, before any scale; absent when the node does not clip.
// `animated`: the node's corner radii as the scene shows them (0 = not animated).
std::optional<Radii4> node_clip_radii(const commit::FlatNode& node, const std::array<float, 4>& animated);

// The same radii in device pixels for a clip box of `width` x `height` device pixels:
// scaled, limited to half the shorter side, negated for continuous corners.
std::optional<Radii4> node_clip_device_radii(const commit::FlatNode& node, const std::array<float, 4>& animated,
                                             float geometry_scale, float device_scale, float width, float height);

}  // namespace kelp::paint::build
