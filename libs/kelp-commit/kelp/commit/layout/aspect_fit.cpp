/*
 * Sizes a box from its first layout: ratio 2 in 300 x 100 gives 200 x 100, and in 100 x 300 gives
 * 100 x 50.
 */
#include "kelp/commit/layout/aspect_fit.h"

#include <algorithm>
#include <cmath>

namespace kelp::commit::relayout {

std::optional<Style> expand_scaled(const Style& style, float ratio, float w, float h) {
  if (!(ratio > 0) || !std::isfinite(ratio)) return std::nullopt;
  const float by_height = h * ratio;
  float c = std::isnan(by_height) ? w : std::min(w, by_height);
  c = std::max(c, 0.0f);
  kelp_layout::style::FullStyle full = style.expand();
  full.size.width = box_layout::Length::points(c);
  full.size.height = box_layout::Length::points(c / ratio);
  full.aspect_ratio.reset();
  // With basis auto, flex starts from the size set above, and without growing or shrinking it
  // stays there.
  full.flex_basis = box_layout::Length::auto_();
  full.flex_grow = 0;
  full.flex_shrink = 0;
  return Style::compact(std::move(full));
}

}  // namespace kelp::commit::relayout
