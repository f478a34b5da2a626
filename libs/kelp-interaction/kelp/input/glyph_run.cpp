/*
 * Turns a laid-out text into draw instances: the layout's glyphs go into a scratch list in the
 * sink, then become instances with a premultiplied fill.
 */
#include "kelp/input/glyph_run.h"

#include <cmath>

#include "kelp_motion/color.h"

namespace kelp::paint {

// Encodes the channels before multiplying by alpha; the reverse order would give other values.
// White at alpha 0.5 becomes 0.5 in all four components.
draw::Vec4 glyph_fill(const text::Color& c, bool encode_colors) {
  using kelp_motion::color::encode_srgb;
  const float r = encode_colors ? encode_srgb(c.r) : c.r;
  const float g = encode_colors ? encode_srgb(c.g) : c.g;
  const float b = encode_colors ? encode_srgb(c.b) : c.b;
  return {r * c.a, g * c.a, b * c.a, c.a};
}

void glyph_run(GlyphSink& sink, const text::TextLayout& layout, float origin_x, float origin_y,
               const text::Color& color) {
  // The glyph list is reused between runs and must start empty, while instances are appended to
  // what the sink already holds.
  sink.glyphs.clear();
  text::set_run_colors(sink.cx, color, {});
  text::draw_layout_glyphs_uncached(sink.cx, layout, origin_x, origin_y, sink.glyphs, 1.0f, -INFINITY, INFINITY);
  if (sink.glyphs.empty()) return;
  const draw::Vec4 fill = glyph_fill(color, sink.encode_colors);
  // The instance builder takes the fill as a colour; it writes it through unchanged.
  const text::Color as_color{fill.x, fill.y, fill.z, fill.w};
  const draw::Vec4 clip = draw::CLIP_UNBOUNDED;
  for (const text::GlyphQuad& quad : sink.glyphs) {
    std::optional<draw::Instance> in = text::glyph_instance(quad, sink.cx, sink.images, as_color, clip, {0, 0, 0, 0}, clip);
    // A quad that yields no instance is skipped.
    if (in) sink.instances.push_back(*in);
  }
}

}  // namespace kelp::paint
