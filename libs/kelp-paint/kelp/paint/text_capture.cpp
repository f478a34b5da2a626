/*
 * Locates a node's text, cuts it to the visible part and rebuilds its glyphs as instances of their
 * own. text_rect answers in unscaled units, and its origin goes on to text_glyphs, which
 * multiplies it by the scale again. Clips are in scaled pixels throughout. text_glyphs reads the
 * node's text and layout unchecked, so it needs a node for which text_rect gave a result.
 */
#include "kelp/paint/text_capture.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/input/glyph_run.h"
#include "kelp/paint/text_content.h"
#include "kelp/text/emit.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

el::Color glyph_color(const el::TextBody& body, std::uint16_t style) {
  // A glyph's style number n > 0 takes span n - 1's colour.
  if (style > 0 && style <= body.spans.size() && body.spans[style - 1].color) return *body.spans[style - 1].color;
  // Style 0, numbers past the last span and spans without a colour end up here.
  return body.color;
}

bool meets(const text::GlyphQuad& q, const draw::Vec4& r) {
  return q.x < r.z && r.x < q.x + q.width && q.y < r.w && r.y < q.y + q.height;
}

}  // namespace

std::optional<TextRect> text_rect(const commit::FlatNode& node, const el::Rect& box, float scale) {
  if (!node.text || !node.text_layout) return std::nullopt;
  const text::ParaLayout& layout = *node.text_layout;
  // The floor keeps the divisions below finite at scale 0.
  const float s = std::max(scale, 1e-4f);
  // As paint places the glyphs: the box's content edges, the lines aligned in it.
  const float x0 = (box.x + node.insets.left) * s;
  const float x1 = (box.x + box.width - node.insets.right) * s;
  const float y0 = (box.y + node.insets.top) * s;
  // Alignment works in scaled pixels, the unit of layout.width; the result is divided back
  // afterwards. For the top edge, box.y 10 with inset 4 at scale 2 gives 28, then 14.
  const float x = aligned_x(x0, x1, layout.width, 1.0f, node.text->align,
                            commit::text_layout::alignment_mode(*node.text));
  const el::Point origin{x / s, y0 / s};
  return TextRect{.rect = {.x = origin.x, .y = origin.y, .width = layout.width / s, .height = layout.height / s},
                  .origin = origin};
}

std::optional<el::Rect> visible_text_part(const el::Rect& text, const draw::Vec4& clip, float scale,
                                          float window_width, float window_height) {
  if (!(text.width > 0)) return std::nullopt;
  const float s = std::max(scale, 1e-4f);
  // Only the clip needs dividing. Text from 10 to 110 under a clip ending at pixel 120 at scale 2
  // is cut at 60, which leaves a width of 50.
  const float x0 = std::max({text.x, clip.x / s, 0.0f});
  const float y0 = std::max({text.y, clip.y / s, 0.0f});
  const float x1 = std::min({text.x + text.width, clip.z / s, window_width});
  const float y1 = std::min({text.y + text.height, clip.w / s, window_height});
  // Edges that merely touch leave no visible part.
  if (!(x0 < x1) || !(y0 < y1)) return std::nullopt;
  return el::Rect{.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

std::vector<draw::Instance> text_glyphs(text::TextCx& cx, const commit::FlatNode& n, const TextRect& where,
                                        const draw::Vec4& clip, float scale) {
  const el::TextBody& body = *n.text;
  text::set_run_colors(cx, body.color, body.spans);
  const float ox = where.origin.x * scale, oy = where.origin.y * scale;
  std::vector<text::GlyphQuad> quads;
  // The last two arguments give the clip's vertical range relative to the text's origin: a clip
  // top of 100 with oy 80 becomes 20.
  text::draw_layout_glyphs_uncached(cx, *n.text_layout, ox, oy, quads, 1.0f, clip.y - oy, clip.w - oy);
  std::vector<draw::Instance> out;
  for (const text::GlyphQuad& q : quads) {
    // The range above is vertical only, so glyphs left or right of the clip are dropped here.
    if (!meets(q, clip)) continue;
    const draw::Vec4 fill = glyph_fill(glyph_color(body, q.style), false);
    const std::optional<draw::Instance> in =
        text::glyph_instance(q, cx, nullptr, el::Color{fill.x, fill.y, fill.z, fill.w}, clip, {0, 0, 0, 0}, clip);
    if (in) out.push_back(*in);
  }
  return out;
}

}  // namespace kelp::paint
