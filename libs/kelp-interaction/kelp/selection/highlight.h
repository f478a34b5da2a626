#pragma once
// The highlight painted behind selected text: one rounded rectangle per line
// piece of the range, joined with the highlight of a neighbouring piece on
// the same line so that selected words read as one band. Marked ranges (a
// field's own selection, the fills of a text's marks) are painted the same
// way without joining.

#include <cstdint>
#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/text/para.h"

namespace kelp::selection {

struct HighlightStyle {
  draw::Vec4 colour;  // prepared for the target
  float text_scale = 1;     // s: layout units to device pixels
  float device_scale = 1;   // k: device pixels per point
  draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  draw::UVec4 fade{};
};

// Appends the highlight of [start, end) of a layout drawn from (x, y), device pixels.
void paint_selection(std::vector<draw::Instance>& out, const text::ParaLayout& layout, std::uint32_t start,
                     std::uint32_t end, float x, float y, const HighlightStyle& style);
// Appends one rounded rectangle per line piece of [start, end), none joined.
void paint_marks(std::vector<draw::Instance>& out, const text::ParaLayout& layout, std::uint32_t start,
                 std::uint32_t end, float x, float y, const HighlightStyle& style);

}  // namespace kelp::selection
