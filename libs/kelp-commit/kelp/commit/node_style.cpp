/*
 * Rewrites layout styles for three cases: borders on the device pixel grid, fill elements, and
 * children of a scrolling viewport. The latter two expand the style, edit the full form and
 * compact it again.
 */
#include "kelp/commit/node_style.h"

#include <cmath>

namespace kelp::commit::node_style {
namespace {

using box_layout::Length;
using box_layout::Unit;
using kelp_layout::style::FullStyle;

// At scale 2, a width of 0.3 is 0.6 pixels, raised to 1 and returned as 0.5. The sign is kept; a
// zero or non-finite product returns the width untouched, which also avoids dividing by a zero
// scale.
float snap_width(float width, float scale) {
  const float d = width * scale;
  if (!std::isfinite(d) || d == 0.0f) return width;
  const float pixels = std::max(std::floor(std::fabs(d) + 1.0f / 64.0f), 1.0f);
  return std::copysign(pixels, d) / scale;
}

}  // namespace

void snap_borders(Style& style, const el::Decoration* decoration, float uniform_width, float scale) {
  // Sides in the decoration's order: top, right, bottom, left.
  std::array<float, 4> sides{uniform_width, uniform_width, uniform_width, uniform_width};
  if (decoration != nullptr && decoration->per_side) sides = decoration->side_widths;
  for (float& w : sides) w = snap_width(w, scale);
  if (!style.has_full() && sides == std::array<float, 4>{}) return;
  // The setter takes left, right, top, bottom, hence the reordering.
  style.set_border_widths(sides[3], sides[1], sides[0], sides[2]);
}

Style fill_style(const Style& style, bool parent_row) {
  FullStyle f = style.expand();
  f.size.width = f.max_size.width;
  f.size.height = f.max_size.height;
  // An automatic minimum could stop the element from shrinking below its content.
  if (f.min_size.width.is_auto()) f.min_size.width = Length::points(0);
  if (f.min_size.height.is_auto()) f.min_size.height = Length::points(0);
  f.aspect_ratio.reset();
  f.align_self = box_layout::Align::unset();
  f.flex_grow = 1;
  f.flex_shrink = 1;
  const Length main_max = parent_row ? f.max_size.width : f.max_size.height;
  // With a maximum on the main axis, the automatic basis starts from the size copied above;
  // without one, it starts from 0.
  f.flex_basis = main_max.is_auto() ? Length::points(0) : Length::auto_();
  return Style::compact(std::move(f));
}

void fit_scroll_content_loose(Style& style, bool align_end) {
  FullStyle f = style.expand();
  const Length w = f.size.width;
  if (w.unit == Unit::Auto) {
    f.size.width = Length::content();
  } else if (w.unit == Unit::Percent && w.value == 1.0f) {
    f.size.width = Length::content();
    // A full-width child still covers at least the viewport while its content may be wider; a
    // minimum already set wins.
    if (f.min_size.width.unit == Unit::Auto) f.min_size.width = Length::percent(1.0f);
  }
  f.flex_shrink = 0;
  if (align_end && !f.align_self.is_set()) f.align_self = box_layout::Align{3, 0};
  style = Style::compact(std::move(f));
}

}  // namespace kelp::commit::node_style
