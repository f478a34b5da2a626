#pragma once
// Inset shadows, drawn inside a node's box over its fill, gradients, video and state
// overlay and under its border, followed by the border ring held back for them and the
// dashed border.

#include <array>
#include <optional>
#include <vector>

#include "kelp/el/paint.h"
#include "kelp/paint/build/box.h"

namespace kelp::paint::build {

struct InnerBox {
  Vec4 rect;  // x, y, width, height
  std::array<float, 4> radii{};
};

// The box inset by the border's side widths (left, top, right, bottom); each corner
// shrinks by the wider of its two sides, continuous corners staying negative.
InnerBox inner_box(const Vec4& rect, const std::array<float, 4>& signed_radii, const std::array<float, 4>& sides);

// One kind-3 instance; `colour` and `shadow`'s geometry as animated.
Instance inset_shadow(const InnerBox& inner, const el::BoxShadow& shadow, const el::Color& colour,
                      const BoxRecord& box);

// The dashed border's own instance (kind 10), when the border shows: `border`
// as worked out before the dash removed the box's solid border; `dash` holds
// the dash length, the gap and the phase in points.
std::optional<Instance> dashed_border(const Border& border, const std::array<float, 4>& dash, const BoxRecord& box);

struct InsetLayers {
  std::array<float, 4> sides{};  // left, top, right, bottom, device pixels
  bool defer_border = false;     // the box held its ring back
  Border border;
  std::optional<Instance> dashed;  // the dashed border, drawn last
};

// Appends the inset shadows (already selected, coloured and animated), then the
// deferred ring, then the dashed border.
void push_inset_layers(std::vector<Instance>& out, const BoxRecord& box,
                       const std::vector<std::pair<el::BoxShadow, el::Color>>& shadows, const InsetLayers& layers);

}  // namespace kelp::paint::build
