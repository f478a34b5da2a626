#pragma once
// A row of labels measured for their boxes: each text laid out by the text
// painter (which keeps the layout for painting) and given the width of a box
// that pads it on both sides and is never narrower than a minimum.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "kelp/el/text_style.h"
#include "kelp/paint/build/help_bubble.h"

namespace kelp::paint::build {

struct LabelMeasure {
  BubbleText::Size text;  // the laid-out text, device pixels
  float width = 0;        // the label's box, points
};

// padding + the text's width in points rounded up + padding, or `min_width`
// when that is larger; a NaN on either side gives the other.
float label_box_width(float text_px, float scale, float padding, float min_width);

// Lays out each label, in order, in the painter's slots from `first_slot` on,
// unwrapped, and appends its measure to `out`.
void measure_labels(BubbleText& texts, std::size_t first_slot, std::span<const std::string> labels,
                    const el::TextStyle& style, float scale, float padding, float min_width,
                    std::vector<LabelMeasure>& out);

}  // namespace kelp::paint::build
