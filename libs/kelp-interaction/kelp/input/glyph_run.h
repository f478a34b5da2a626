#pragma once
// One laid-out text drawn in a single colour: its glyphs become instances of
// the display list, the colour written as the drawing target expects it. The
// help bubble draws its label and key chips this way.

#include <vector>

#include "kelp/draw/instance.h"
#include "kelp/text/emit.h"

namespace kelp::paint {

// Where emitted glyphs go, and how their colour is written.
struct GlyphSink {
  text::TextCx& cx;
  text::ImageStore* images = nullptr;
  std::vector<text::GlyphQuad>& glyphs;  // reused from call to call
  std::vector<draw::Instance>& instances;
  // The target does not encode sRGB itself: colours are written encoded.
  bool encode_colors = false;
};

// The instance fill of `color` (linear, straight alpha): premultiplied, the
// channels sRGB-encoded first when the sink asks for it. Alpha is never encoded.
draw::Vec4 glyph_fill(const text::Color& color, bool encode_colors);

// Appends one instance per drawable glyph of `layout` placed at the origin
// (device pixels), unclipped, all in `color`; the colour is registered for
// glyph contrast even when the layout has no glyphs.
void glyph_run(GlyphSink& sink, const text::TextLayout& layout, float origin_x, float origin_y,
               const text::Color& color);

}  // namespace kelp::paint
