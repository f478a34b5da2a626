/*
 * Measures single-line labels through BubbleText and turns each laid-out width into a padded box
 * width with a lower bound.
 */
#include "kelp/paint/build/measure_labels.h"

#include <cmath>

namespace kelp::paint::build {
namespace {

// Wide enough for any single line: labels are never wrapped.
constexpr float kNoWrap = 1e9f;

}  // namespace

// Text width is in pixels, the other lengths in points. 45 pixels at scale 2 round up to 23, and
// padding 8 makes 39. The scale must not be 0.
float label_box_width(float text_px, float scale, float padding, float min_width) {
  return std::fmax(2 * padding + std::ceil(text_px / scale), min_width);
}

// Uses one consecutive slot per label from first_slot, and appends to `out` without clearing it.
void measure_labels(BubbleText& texts, std::size_t first_slot, std::span<const std::string> labels,
                    const el::TextStyle& style, float scale, float padding, float min_width,
                    std::vector<LabelMeasure>& out) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const BubbleText::Size laid_out = texts.layout(first_slot + i, labels[i], style, scale, kNoWrap);
    out.push_back({.text = laid_out, .width = label_box_width(laid_out.width, scale, padding, min_width)});
  }
}

}  // namespace kelp::paint::build
