/*
 * Appends the draw instances for what a node shows inside its box to the frame's stream, so the
 * order of the calls is the order of the records. The entry point paints shape and image first,
 * since neither needs a foreground colour, then resolves that colour and the raster scale and
 * hands both to the icon or text path. Images and multi-colour icons get atlas space from the
 * frame's placer, while single-colour icons come from the glyph atlas. Besides instances, the
 * frame collects a flag for quantised rasters and, where a list is given, the footprints that are
 * sampled with filtering.
 */
#include "kelp/paint/content.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "kelp/paint/shape.h"
#include "kelp/paint/text_content.h"
#include "kelp/paint/whole_pixel.h"
#include "kelp/text/atlas.h"
#include "kelp/text/emit.h"
#include "kelp/text/icon.h"
#include "kelp/text/paint/marks.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;

// A view box is stretched to the content box with separate x and y scales. Without one the shape
// keeps its natural size. Stroke widths use the uniform scale w in both cases, so stretching does
// not make them uneven.
void paint_shape(ContentFrame& f, const ContentNode& node, const ContentParams& p) {
  const el::Shape& shape = *node.shape;
  const float w = f.device_scale * p.scale;
  shape::Placement at;
  if (shape.view_box) {
    at = {.origin_x = p.content_box.x0,
          .origin_y = p.content_box.y0,
          .scale_x = p.content_box.width() / shape.view_box->width,
          .scale_y = p.content_box.height() / shape.view_box->height};
  } else {
    // Half the size difference centres the shape: a content box 40 wide and a sizing box 30 wide
    // move the origin in by 5.
    at = {.origin_x = p.content_box.x0 + (p.content_box.width() - p.sizing_box.width()) * 0.5f,
          .origin_y = p.content_box.y0 + (p.content_box.height() - p.sizing_box.height()) * 0.5f,
          .scale_x = w,
          .scale_y = w};
  }
  std::optional<el::Shape> trimmed;
  if (node.trim) {
    const auto [a, b] = *node.trim;
    // The drawn fraction runs inside the trim range, not over the whole path: a trim of 0.2 to 0.6
    // at fraction 0.5 keeps 0.2 to 0.4.
    trimmed = shape.trim(a, a + p.draw_fraction * (b - a));
  } else if (p.draw_fraction < 1.0f) {
    trimmed = shape.trim(0, p.draw_fraction);
  }
  const el::Shape& drawn = trimmed ? *trimmed : shape;
  shape::push_shape(*f.instances, drawn.items, at, f.encode_srgb, p.clip, w, p.opacity);
}

void paint_image(ContentFrame& f, const ContentImage& image, const ContentParams& p) {
  if (!f.images) return;
  const float k = image_snap_strength(p.box_scaled, p.scale);
  const Box box{p.content_box.x0, p.content_box.y0, p.content_box.width(), p.content_box.height()};
  const FittedImage d = image_fit(image.fit, image.alignment, box, image.width, image.height, k);
  // The placer is asked for the size of the whole image, not of its visible part: 200 pixels
  // showing u from 0.25 to 0.75 ask for 200 / 0.5 = 400.
  const auto placed = f.images->place(image, d.width / (d.u1 - d.u0), d.height / (d.v1 - d.v0));
  if (!placed) return;
  Vec4 radii{p.radii[0], p.radii[1], p.radii[2], p.radii[3]};
  if (image.fit != ImageFit::fill) {
    // Outside fill, the drawn rectangle can be smaller than the node's box, so the box's radii are
    // cut to half its shorter side: a 200 × 100 picture turns a radius of 80 into 50.
    const float limit = std::min(d.width, d.height) * 0.5f;
    radii = {std::min(radii.x, limit), std::min(radii.y, limit), std::min(radii.z, limit), std::min(radii.w, limit)};
  }
  const Vec4& t = placed->texels;
  // Only the origin is rounded to a whole texel. With texels starting at 100 and 40 wide, u0 =
  // 0.25 gives x = 110, and a visible half gives width 20.
  const Vec4 uv{t.x + std::round(d.u0 * t.z), t.y + std::round(d.v0 * t.w), (d.u1 - d.u0) * t.z, (d.v1 - d.v0) * t.w};
  f.instances->push_back(
      atlas_image_instance(*placed, {.rect = {d.x, d.y, d.width, d.height}, .radii = radii, .uv = uv, .alpha = p.opacity},
                           p.clip));
}

std::uint32_t raster_size(float n) {
  const float r = std::max(std::round(n), 1.0f);
  // The negated comparison catches NaN as well as values of 2^32 and above, for which the cast
  // below would be undefined. Zero and negative sizes have already become 1.
  if (!(r < 4294967296.0f)) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

void paint_icon(ContentFrame& f, const ContentNode& node, const ContentIcon& icon, const el::Color& colour,
                const ContentParams& p, const RasterScale& rs) {
  if (!f.text || !icon.source) return;
  const float loop_turn = node.rotation_loop && p.turn_present ? p.turn : 0.0f;
  // A live turn replaces the icon's own rotation. The loop turn is added to whichever of the two
  // applies.
  const float rotation = node.icon_turn.value_or(icon.rotation);
  const float b0 = std::fmin(p.sizing_box.width(), p.sizing_box.height());
  float side, n;
  if (p.box_scaled) {
    side = b0;
    n = b0;
  } else {
    const float l = std::max(std::min(p.layout_size[0], p.layout_size[1]), 0.0f) * f.device_scale;
    // q is 1 at scale 1 and reaches 0 once the scale is 1/32 away, so the side slides from the
    // snapped content box to the unsnapped sizing box instead of jumping. At scale 1 + 1/64 it is
    // 0.5. A layout side that is not near a whole pixel count gets no snapping.
    const float q = near_whole(l) ? std::clamp(1.0f - 32.0f * std::fabs(p.scale - 1.0f), 0.0f, 1.0f) : 0.0f;
    side = b0 + (std::min(p.content_box.width(), p.content_box.height()) - b0) * q;
    // At rest the raster size follows the drawn side, corrected by raster scale over scale, so
    // equal scales give n = side. In motion it depends on the raster scale and layout size alone.
    // The small floors keep both divisions away from zero.
    n = p.scale_mode == ScaleMotion::still ? side / std::max(p.scale / std::max(rs.raster, 0.0001f), 0.0001f) : rs.raster * l;
  }
  // Written as a negation so that a NaN side is dropped too.
  if (!(side > 0.0001f)) return;
  const std::uint32_t size = raster_size(n);
  const float x = (p.content_box.x0 + p.content_box.x1 - side) * 0.5f;
  const float y = (p.content_box.y0 + p.content_box.y1 - side) * 0.5f;
  // An icon whose SVG carries its own colours is a raster image, and never turns.
  if (auto raster = text::recolor_svg(f.text->paint->color_icons, *icon.source, size, colour, icon.recolour)) {
    // Without a placer a multi-colour icon draws nothing; it does not fall through to the glyph
    // path.
    if (!f.images) return;
    const auto [width, height] = raster->size();
    const ContentImage image{.pixels = raster, .width = width, .height = height};
    const auto placed = f.images->place(image, side, side);
    if (!placed) return;
    f.instances->push_back(atlas_image_instance(
        *placed, {.rect = {x, y, side, side}, .radii = {}, .uv = placed->texels, .alpha = p.opacity * colour.a}, p.clip));
    return;
  }
  const auto quad = text::paint::icon_instance(*f.text, *icon.source, size, x, y);
  if (!quad) return;
  f.instances->push_back(icon_glyph_instance({.atlas_x = quad->u,
                                              .atlas_y = quad->v,
                                              .footprint = quad->width,
                                              .x = x,
                                              .y = y,
                                              .side = side,
                                              .turn = loop_turn + rotation,
                                              .colour = prepared(colour, f.encode_srgb, p.opacity)},
                                             p.clip, f.filtered_footprints));
}

}  // namespace

draw::Vec4 prepared(const el::Color& c, bool encode_srgb, float opacity) {
  const auto pm = el::premultiplied_for_target(c, encode_srgb, opacity);
  return {pm[0], pm[1], pm[2], pm[3]};
}

const draw::Vec4& PreparedColours::operator()(const el::Color& c) {
  const auto bits = std::bit_cast<std::array<std::uint32_t, 4>>(c);
  // known_ is needed because bits_ starts as all zeros, which is also the pattern of transparent
  // black. The returned reference points at out_, so a later call with another colour overwrites
  // it.
  if (!known_ || bits != bits_) {
    out_ = prepared(c, encode_srgb_, opacity_);
    bits_ = bits;
    known_ = true;
  }
  return out_;
}

std::optional<el::Color> foreground(const ContentNode& node) {
  std::optional<el::Color> base;
  if (node.icon) {
    base = node.icon->tint;
  } else if (node.text) {
    base = node.text->color;
  }
  // A live colour only replaces an existing one; it does not give a foreground to a node without
  // icon or text.
  if (!base) return std::nullopt;
  if (node.live_text_color) base = node.live_text_color;
  return base;
}

el::Color blend_alternate(const el::Color& c, const std::optional<el::Color>& alt, float blend) {
  // A NaN blend also returns c unchanged. Blends above 1 are not clamped and go past the
  // alternate.
  if (!alt || !(blend > 0.0f)) return c;
  return {c.r + blend * (alt->r - c.r), c.g + blend * (alt->g - c.g), c.b + blend * (alt->b - c.b),
          c.a + blend * (alt->a - c.a)};
}

draw::Instance icon_glyph_instance(const IconGlyph& g, const ClipSource& clip,
                                     std::vector<FilteredFootprint>* footprints) {
  // The shift divides by 2048, which must equal text::page_side for the two lines to agree:
  // atlas_y 2088 is page 1, row 40.
  const auto page = static_cast<std::uint32_t>(std::floor(g.atlas_y)) >> 11;
  const float y_page = g.atlas_y - static_cast<float>(page * text::page_side);
  const float footprint = std::max(g.footprint, 1.0f);
  Instance in;
  // The unfiltered path needs all four conditions; it rounds away the small remainders and leaves
  // the uv size at zero.
  if (g.turn == 0.0f && near_whole(g.x) && near_whole(g.y) && std::fabs(g.side - footprint) < whole_pixel) {
    in.rect = {std::round(g.x), std::round(g.y), footprint, footprint};
    in.uv = {g.atlas_x, y_page, 0, 0};
  } else {
    // The apron adds one texel on each side to both rectangles, so the texel scale is unchanged:
    // side 24 over footprint 16 gives d = 1.5 and 27 pixels over 18 texels.
    const float d = g.side / footprint;  // one texel in pixels
    in.rect = {g.x - d, g.y - d, g.side + 2 * d, g.side + 2 * d};
    in.uv = {g.atlas_x - 1, y_page - 1, footprint + 2, footprint + 2};
    if (footprints) footprints->push_back({g.atlas_x - 1, y_page - 1, page});
  }
  in.fill = g.colour;
  in.params = {g.turn, 2, static_cast<float>(page), 1};
  in.clip = clip.clip;
  in.fade = clip.fade();
  return in;
}

draw::Instance atlas_image_instance(const ImagePlacer::Placement& placed, const AtlasPicture& picture,
                                    const ClipSource& clip) {
  Instance in;
  in.rect = picture.rect;
  in.radii = picture.radii;
  // Only the fourth fill component is used here, to carry the picture's opacity.
  in.fill = {0, 0, 0, picture.alpha};
  in.params = {placed.page, 7, placed.premultiplied ? 1.0f : 0.0f, 1};
  in.uv = picture.uv;
  in.clip = clip.clip;
  in.fade = clip.fade();
  return in;
}

void content(ContentFrame& f, const ContentNode& node, const ContentParams& p, std::uint32_t& glyph_count) {
  const std::optional<el::Color> fg = foreground(node);
  if (node.shape) paint_shape(f, node, p);
  if (node.image) paint_image(f, *node.image, p);
  const RasterScale rs = raster_scale(p);
  // The flag is only ever raised here, so it stays set for the later nodes painted with the same
  // frame.
  if (rs.quantised && (node.icon || node.text)) f.quantised_raster_used = true;
  if (!fg) return;
  const el::Color colour = blend_alternate(*fg, node.alternate_foreground, p.tint_blend);
  if (node.icon) {
    paint_icon(f, node, *node.icon, colour, p, rs);
  } else if (node.text && node.text->layout) {
    paint_text(f, *node.text, colour, p, rs, glyph_count);
  }
}

}  // namespace kelp::paint
