/*
 * Turns one laid-out text into draw instances appended to the frame's list, where a later instance
 * lands over an earlier one. paint_text first builds a TextFrame holding the position, snap, clip
 * and opacity that the helpers share, then finds the band of lines near the clip and drops links
 * outside it. The helpers then append from back to front: list markers, field extras, mark fills,
 * boxes, pills, selection, glyphs and the caret. Painters either emit at an emitter origin and map
 * the result by scale c, or place directly from the frame's x and y0. The text context's quad
 * buffer and pixel offsets are shared, so each user clears or resets them.
 */
#include "kelp/paint/text_content.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "kelp/el/edit_display.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/paint/raster_scale.h"
#include "kelp/paint/zigzag.h"
#include "kelp/selection/highlight.h"
#include "kelp/text/layout.h"
#include "kelp/text/line_window.h"
#include "kelp/text/paint/marks.h"
#include "kelp/text/decorations.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

// Text colours are encoded to sRGB for such a target, or when the window's
// handlers asked for it.
bool encodes_text(const ContentFrame& f) { return f.encode_srgb || f.srgb_text; }

using draw::Instance;
using draw::Vec4;

// Equality is exact on purpose: the painters compare an emitter origin with the final origin to
// decide whether their output needs mapping at all.
struct Pt {
  float x = 0, y = 0;
  bool operator==(const Pt&) const = default;
};

// Where the text goes and how it is mapped, worked out once per node.
struct TextFrame {
  // All in device pixels: x0 and x1 are the box edges after insets, y0 is the top, and x is where
  // the lines start once alignment and a field's scroll are applied.
  float x = 0, x0 = 0, x1 = 0, y0 = 0;
  // Fraction that is added back when things are placed; zero unless the text is still, its box is
  // not scaled and snapping is asked for.
  Pt snap;    // b
  // x and y0 with the snap already taken off, so origin plus snap gives the true position.
  Pt origin;  // o
  // Where glyph quads are emitted: the origin for still text, else zero, with the translation
  // applied afterwards.
  Pt glyph_origin;  // E'
  ClipSource clip;
  draw::Vec4 visible = draw::CLIP_UNBOUNDED;
  ScaleMotion scale_mode = ScaleMotion::still;
  float opacity = 1;
};

// The part of clip `a` inside `b`.
draw::Vec4 intersect_clips(const draw::Vec4& a, const draw::Vec4& b) {
  // Edges, not sizes. Clips that do not overlap give a low edge above the high one, and nothing
  // here normalises that.
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// E: the origin the box painters and pill placers work from.
Pt emitter_origin(const TextFrame& tf, float c) { return tf.scale_mode == ScaleMotion::still && c == 1.0f ? tf.origin : Pt{}; }

// A point of the painters' space in device pixels, with the glyph snap offset.
Pt placed(const TextFrame& tf, float c, float x, float y) {
  // For still text at c = 1 the emitter origin equals the origin, so only the snap is added.
  // Otherwise the emitter is zero: x = 10 at c = 1.5 with origin 100 and snap 0 lands at 115.
  const Pt e = emitter_origin(tf, c);
  return {(x - e.x) * c + tf.origin.x + tf.snap.x, (y - e.y) * c + tf.origin.y + tf.snap.y};
}

// Size is the icon's layout size and sets the raster resolution, while side is its drawn size in
// device pixels. They are separate because the raster scale r can differ from the drawing scale c.
// An icon that yields no quad is skipped.
void pill_icon(ContentFrame& f, const text::IconSource& icon, Pt at, float side, float size, float r,
               const el::Color& colour, float opacity, const ClipSource& clip) {
  // A size of 16 at r = 1.5 is rasterised at 24; the lower bound of 1 keeps tiny icons from asking
  // for a zero size.
  const std::uint32_t n = static_cast<std::uint32_t>(std::max(std::round(size * r), 1.0f));
  const auto quad = text::paint::icon_instance(*f.text, icon, n, at.x, at.y);
  if (!quad) return;
  f.instances->push_back(icon_glyph_instance({.atlas_x = quad->u,
                                              .atlas_y = quad->v,
                                              .footprint = quad->width,
                                              .x = at.x,
                                              .y = at.y,
                                              .side = side,
                                              .colour = prepared(colour, f.encode_srgb, opacity)},
                                             clip, f.filtered_footprints));
}

// Icons of pills, then the images (or icons) of inline objects.
void pills(ContentFrame& f, const TextContent& t, const TextFrame& tf, const el::Color& colour, float c, float r,
           const std::vector<text::InlineIconPlace>& icons) {
  // These places were filled in by text_boxes, in emitter space, so that call has to come first.
  for (const auto& icon : icons) {
    if (!icon.icon) continue;
    // An item's own colour is not carried on its place: the style's foreground or T.
    const el::Color tint = t.pill_style.look == PillLook::BackgroundAndForeground ? t.pill_style.foreground : colour;
    // The side is scaled by c here, but the size is passed unscaled because pill_icon multiplies
    // it by r itself.
    pill_icon(f, *icon.icon, placed(tf, c, icon.x, icon.y), static_cast<float>(icon.size) * c,
              static_cast<float>(icon.size), r, tint, tf.opacity, tf.clip);
  }
  std::vector<text::InlineObjectPlace> places;
  const Pt e = emitter_origin(tf, c);
  text::place_inline_objects(f.device_scale, *t.layout, t.pills, {e.x, e.y}, places);
  for (const auto& place : places) {
    const text::InlineItem& item = t.pills[place.item];
    const Pt at = placed(tf, c, place.x, place.y);
    const float side = place.size * c;
    // The object number is checked against the picture list; a missing or out-of-range one leaves
    // a null pointer and the item falls back to its icon.
    const PillImage* pi = item.object && *item.object < t.pill_images.size() ? &t.pill_images[*item.object] : nullptr;
    if (pi && pi->image && pi->image->width > 0 && pi->image->height > 0) {
      // A pill that has a usable picture but no image store, or no place in it, draws nothing; it
      // does not fall back to the icon.
      if (!f.images) continue;
      const float w = static_cast<float>(pi->image->width), h = static_cast<float>(pi->image->height);
      // Fits the longer side to the square and keeps the proportions: a 200 by 100 picture in a
      // side of 20 gets 0.1, so it is drawn 20 by 10 and sits 5 pixels down.
      const float lambda = side / std::max(w, h);
      const auto where = f.images->place(*pi->image, w * lambda, h * lambda);
      if (!where) continue;
      // Capped at half the shorter drawn side, so the corners cannot overlap on a small or narrow
      // picture.
      const float radius = std::min(pi->corner_radius * f.device_scale * c, std::min(w, h) * lambda * 0.5f);
      // Centred in the pill's square.
      const Vec4 rect{at.x + (side - w * lambda) * 0.5f, at.y + (side - h * lambda) * 0.5f, w * lambda, h * lambda};
      f.instances->push_back(atlas_image_instance(
          *where, {.rect = rect, .radii = {radius, radius, radius, radius}, .uv = where->texels, .alpha = tf.opacity},
          tf.clip));
    } else if (item.icon) {
      // The lowest flag bit selects the item's own colour over the text colour.
      const el::Color tint = (item.flags & 1u) ? item.color : colour;
      pill_icon(f, *item.icon, at, side, place.size, r, tint, tf.opacity, tf.clip);
    }
  }
}

// A single-line field's scroll this frame, in layout units, for a visible width in layout
// units: the remembered one moved to keep the caret in view.
float field_scroll(const EditView& e, const text::TextLayout& layout, float device_scale, float width) {
  // With no store of scrolls the fixed value is used as it is, and the caret does not influence
  // it.
  if (!e.scrolls) return e.scroll_x;
  return fields::scroll_for(*e.scrolls, e.key_path, e.focused, *e.state, layout, device_scale, width);
}

// The steps depend on each other: insets give the edges, alignment gives x, a field's scroll
// shifts x, and only then is the snap taken off to form the origin.
TextFrame text_frame(const ContentFrame& f, const TextContent& t, const ContentParams& p, float c) {
  const float ds = f.device_scale;
  float k, x1;
  Pt box;
  // A scaled box gets its right edge from the laid-out width, not from the content box. With
  // device scale 2, width 100, box scale 1.5, offset 10 and x0 = 40, the left edge is 60 and the
  // right is (150 + 10) * 2 + 40 = 360, which is 300 pixels apart.
  if (p.box_scaled) {
    k = p.box_scale;
    box = {p.content_box.x0 + ds * p.box_offset[0], p.content_box.y0 + ds * p.box_offset[1]};
    x1 = (t.laid_out_width * p.box_scale + p.box_offset[0]) * ds + p.content_box.x0;
  } else {
    k = p.scale;
    box = {p.content_box.x0, p.content_box.y0};
    x1 = p.content_box.x1;
  }
  TextFrame tf;
  // Insets are in points, so they take both the box's own scale and the device scale.
  tf.x0 = box.x + t.insets[0] * k * ds;
  tf.x1 = x1 - t.insets[2] * k * ds;
  tf.y0 = box.y + t.insets[1] * k * ds;
  tf.x = aligned_x(tf.x0, tf.x1, t.layout->width, c, t.alignment, t.line_align);
  if (!p.box_scaled && p.scale_mode == ScaleMotion::still && p.snap_text) {
    tf.snap = {text_snap_offset(p.content_box.x0), text_snap_offset(p.content_box.y0)};
  }
  tf.clip = p.clip;
  // Used only to choose lines in vertical_band; instances are clipped by tf.clip. The narrowing
  // below changes only horizontal edges, so it does not matter that this is computed first.
  tf.visible = intersect_clips(p.clip.clip, p.visible);
  if (t.edit && t.edit->state->mode == el::LineMode::Single) {
    // The visible width is divided by c to reach layout units, and the scroll that comes back is
    // multiplied by c to return to pixels. The lower bound keeps a vanishing scale from dividing
    // by zero.
    tf.x -= field_scroll(*t.edit, *t.layout, ds, (tf.x1 - tf.x0) / std::max(c, 0.0001f)) * c;
    // The clip is narrowed to the field's inner edges only when the text is wider than they are; a
    // text that fits keeps the node's clip.
    if (tf.x1 - tf.x0 < t.layout->width * c) {
      tf.clip.clip.x = std::max(tf.clip.clip.x, tf.x0);
      tf.clip.clip.z = std::min(tf.clip.clip.z, tf.x1);
    }
  }
  // Painters that start from tf.x and tf.y0 already have the full position and must not add the
  // snap; those that start from the origin must.
  tf.origin = {tf.x - tf.snap.x, tf.y0 - tf.snap.y};
  tf.glyph_origin = p.scale_mode == ScaleMotion::still ? tf.origin : Pt{};
  tf.scale_mode = p.scale_mode;
  tf.opacity = p.opacity;
  return tf;
}

// Expects a rectangle as x, y, width and height, and a colour that has already been through
// prepared. The composition underline and the caret are both drawn with it.
Instance plain_rect(const Vec4& rect, const Vec4& colour, const ClipSource& clip) {
  Instance in;
  in.rect = rect;
  in.fill = colour;
  in.params = {0, 0, 0, 1};
  in.clip = clip.clip;
  in.fade = clip.fade();
  return in;
}

// A bar one point high along the bottom of each composed cluster.
void composition_underline(ContentFrame& f, const TextContent& t, const TextFrame& tf, const Vec4& colour, float c) {
  // The range is in the displayed text, which is what the layout was made from; without a
  // composition there is none and nothing is drawn.
  const auto range = t.edit->state->display_text().composition_range;
  if (!range) return;
  for (const text::RangeRect& r : text::range_rects(*t.layout, range->start, range->end)) {
    // Position and width follow c but the thickness does not, so the bar stays one point high.
    // With device scale 2, c = 1.5, y0 = 100 and y1 = 20 it spans 128 to 130, ending at the
    // cluster's bottom.
    const Vec4 rect{tf.x + r.x0 * c, tf.y0 + r.y1 * c - f.device_scale, (r.x1 - r.x0) * c, f.device_scale};
    f.instances->push_back(plain_rect(rect, colour, tf.clip));
  }
}

selection::HighlightStyle highlight(const ContentFrame& f, const TextFrame& tf, const el::Color& colour, float opacity,
                                    float c) {
  return {.colour = prepared(colour, f.encode_srgb, opacity),
          .text_scale = c,
          .device_scale = f.device_scale,
          .clip = tf.clip.clip,
          .fade = tf.clip.fade()};
}

// A focused field's own selection, in the shown text, while nothing is being composed.
void field_selection(ContentFrame& f, const TextContent& t, const TextFrame& tf, float opacity, float c) {
  const el::EditState& s = *t.edit->state;
  if (s.composition) return;
  const std::string_view text = s.text;
  // Both ends are moved to character starts before they are compared, since the anchor may lie
  // after the caret and an end inside a multi-byte character must not split it.
  const std::uint32_t a = el::char_start(text, s.anchor), b = el::char_start(text, s.caret);
  const std::uint32_t lo = std::min(a, b), hi = std::max(a, b);
  if (lo == hi) return;
  // A hidden secure field highlights the bullets that stand for the selected characters.
  const el::TextRange shown = el::display_range(s, lo, hi);
  if (shown.start >= shown.end) return;
  selection::paint_marks(*f.instances, *t.layout, shown.start, shown.end, tf.x, tf.y0,
                         highlight(f, tf, t.edit->selection_color, opacity, c));
}

// The fills of the text's marks: under the boxes of its ranges and links, its glyphs and
// the selection; only the marks that reach the lines in view.
void mark_fills(ContentFrame& f, const TextContent& t, const TextFrame& tf, float opacity, float c,
                const text::WindowReach& shown) {
  for (const ColouredRange& m : t.mark_fills) {
    // Ranges that miss the visible lines are skipped before any rectangle is computed for them.
    if (!shown.reaches(m.start, m.end)) continue;
    selection::paint_marks(*f.instances, *t.layout, m.start, m.end, tf.x, tf.y0, highlight(f, tf, m.color, opacity, c));
  }
}

// Both ends count as inside: for a word at 4 to 9, a caret at 4 or 9 holds it, while one at 10
// does not. A real selection or an unfocused field never holds a word.
bool holds_collapsed_caret(const EditView& e, const el::TextRange& r) {
  const el::EditState& s = *e.state;
  return e.focused && s.anchor == s.caret && r.start <= s.caret && s.caret <= r.end;
}

// Red waves under misspelt words, one pixel column per instance.
void misspelling_waves(ContentFrame& f, const TextContent& t, const TextFrame& tf, float c) {
  const EditView& e = *t.edit;
  const float step = f.device_scale * c;
  const Vec4 red = prepared({1, 0, 0, 1}, f.encode_srgb, 1);
  std::vector<text::RangeRect> rects;
  for (const el::TextRange& word : e.misspelt) {
    if (holds_collapsed_caret(e, word)) continue;
    rects.clear();
    // One word of the field's text can map to several displayed ranges, so their rectangles are
    // gathered before drawing.
    for (const el::TextRange& shown : e.state->display_ranges(word.start, word.end)) {
      const auto part = text::range_rects(*t.layout, shown.start, shown.end);
      rects.insert(rects.end(), part.begin(), part.end());
    }
    for (const text::RangeRect& r : rects) {
      if (r.line >= t.layout->line_count()) continue;
      // Both ends are rounded before subtracting, which gives a whole number of pixel columns:
      // edges at 10.4 and 30.6 become 10 and 31, so 21 columns. The lower bound at zero keeps the
      // later unsigned conversion valid.
      const float xs = std::round(tf.x + r.x0 * c);
      const float columns = std::max(std::round(tf.x + r.x1 * c) - xs, 0.0f);
      // One point below the text baseline in layout units, then scaled and moved to the text's
      // top.
      const float baseline = (t.layout->line(r.line).baseline + f.device_scale) * c + tf.y0;
      const ZigzagStrip strip{.step = step,
                              .x0 = xs,
                              .y0 = baseline,
                              .height = std::round(std::max(step, 1.0f)),
                              .color = red,
                              .clip = tf.clip};
      zigzag_columns(*f.instances, strip, 0, static_cast<std::uint32_t>(columns));
    }
  }
}

// The lines worth emitting, in layout units around the clip's vertical band.
std::pair<float, float> vertical_band(const ContentFrame& f, const TextContent& t, const TextFrame& tf, float c,
                                      float r) {
  // The negated test also catches a NaN scale. Dividing by such a scale would be meaningless, so
  // every line is kept.
  if (!(c > 0.0001f)) return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  float h = std::max(t.style.font_size, t.style.resolved_line_height());
  // A present record with no size means the spans are known to set none, so they are not scanned;
  // only an absent record leads to the scan.
  if (t.tallest_span) {
    if (t.tallest_span->size) h = std::max(h, *t.tallest_span->size);
  } else {
    for (const auto& s : t.spans) {
      if (s.size) h = std::max(h, *s.size);
    }
  }
  // The margin is in layout units and lets glyphs that reach beyond their line survive the cut.
  // With r = 2, h = 20 and device scale 2 it is 1 + 80 = 81; a visible top 400 pixels below the
  // origin at c = 2 then gives 200 - 81 = 119.
  const float m = 2.0f / std::max(r, 0.0001f) + 2.0f * h * f.device_scale;
  return {(tf.visible.y - tf.origin.y) / c - m, (tf.visible.w - tf.origin.y) / c + m};
}

// Only the parts a look actually sets are switched on; the rest keep the decoration's defaults.
text::RangeDecoration link_decoration(const LinkLook& l) {
  text::RangeDecoration d;
  if (l.look.background) {
    d.fill_flags = 1;
    d.fill = *l.look.background;
  }
  if (l.look.border) {
    d.border_flags = 1;
    d.border_color = l.look.border->first;
    d.border_width = l.look.border->second;
  }
  if (l.look.underline) {
    d.underline = true;
    d.underline_color = *l.look.underline;
  }
  d.start = l.start;
  d.end = l.end;
  d.padding = l.padding;
  d.merge = l.merge;
  return d;
}

// Boxes behind ranges, decoration boxes and lines, link backgrounds, rings and
// underlines, drawn in layout units from the emitter origin and then placed.
void text_boxes(ContentFrame& f, const TextContent& t, const TextFrame& tf, const el::Color& colour, float c,
                const std::vector<LinkLook>& looks, const std::optional<RevealMark>& reveal,
                std::vector<text::InlineIconPlace>& pill_icons, const text::LineWindow& shown) {
  const float ds = f.device_scale;
  const Pt e = emitter_origin(tf, c);
  const text::Origin origin{e.x, e.y};
  const text::TextLayout& layout = *t.layout;
  const auto text_len = static_cast<std::uint32_t>(layout.text.size());
  std::vector<text::DecorationBox> boxes;
  if (!t.pills.empty()) {
    const el::Color tint = t.default_pill_tint;
    // Without a chosen look, the pill's background is its default tint at an alpha of 0.2.
    const el::Color background =
        !t.pill_style.look ? el::Color{tint.r, tint.g, tint.b, 0.2f} : t.pill_style.background;
    // Besides the boxes this collects the icon places that pills draws later, at the same emitter
    // origin.
    text::inline_pill_boxes(t.style.font_size, ds, layout, t.pills, origin, background, boxes, pill_icons, shown);
  }
  // The order of these calls is the stacking order, since each appends to the same list and later
  // boxes cover earlier ones unless the sort below changes it.
  text::span_backgrounds(ds, layout, t.spans, t.box_ranges, origin, boxes, shown);
  text::mark_backgrounds(ds, layout, t.marks, text_len, origin, boxes, shown);
  text::decorations(ds, layout, t.spans, t.line_decorations, colour, origin, boxes, shown);
  std::vector<text::RangeDecoration> links;
  for (const LinkLook& l : looks) links.push_back(link_decoration(l));
  text::range_decorations(ds, links, layout, text_len, origin, boxes, shown);
  if ((!t.box_ranges.empty() || t.marks_boxed) && boxes.size() >= 2) {
    // Rounded fills come first, then rounded boxes with a border, then all square boxes, bordered
    // or not. The sort is stable, so boxes of the same rank keep their call order.
    auto key = [](const text::DecorationBox& b) { return b.radius == 0 ? 2 : (b.has_border ? 1 : 0); };
    std::stable_sort(boxes.begin(), boxes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  }
  // When the boxes were emitted at the final origin and at full scale they are already in place,
  // and only the snap is still to be added.
  const bool mapped = !(e == tf.origin && c == 1.0f);
  for (text::DecorationBox& b : boxes) {
    if (mapped) {
      b.x = (b.x - e.x) * c + tf.origin.x;
      b.y = (b.y - e.y) * c + tf.origin.y;
      b.width *= c;
      b.height *= c;
      b.radius *= c;
      if (b.has_border) b.border_width *= c;
    }
    b.x += tf.snap.x;
    b.y += tf.snap.y;
    float alpha = tf.opacity;
    // Only bordered boxes follow the reveal, and they do so by their last character, so a ring
    // fades in with the end of its range.
    if (b.has_border && reveal && !reveal->marks.empty()) alpha *= reveal_factor(*reveal, b.last_index, f.now);
    Instance in;
    in.rect = {b.x, b.y, b.width, b.height};
    in.radii = {b.radius, b.radius, b.radius, b.radius};
    in.fill = prepared(b.fill, f.encode_srgb, alpha);
    if (b.has_border) {
      in.border = prepared(b.border_color, f.encode_srgb, alpha);
      in.params = {b.border_width, 0, 0, alpha};
    } else {
      in.params = {0, 0, 0, 1};
    }
    in.clip = tf.clip.clip;
    in.fade = tf.clip.fade();
    f.instances->push_back(in);
  }
}

// The placeholder of an empty field, laid out here and dropped after drawing.
void placeholder(ContentFrame& f, const TextContent& t, const TextFrame& tf, const ContentParams& p, float c,
                 float r) {
  const EditView& e = *t.edit;
  text::TextCx& cx = *f.text;
  const float ds = f.device_scale;
  // The box width less one point is brought back to layout units: 402 pixels at device scale 2 and
  // c = 2 wrap at 200. Single-line fields ignore it and are laid out unbounded.
  const float wrap_width = std::max(p.content_box.width() - ds, 1.0f) / std::max(c, 0.0001f);
  const bool single_line = e.state->mode == el::LineMode::Single;
  const auto layout = text::layout_plain(cx, e.placeholder, {}, t.style, single_line ? 0 : 1, ds,
                                         single_line ? text::unbounded : wrap_width);
  text::set_run_colors(cx, e.placeholder_color, {});
  const Pt at{tf.origin.x + block_indent(t.first_block, t.style.font_size, ds, c), tf.origin.y};
  const Pt emitter = tf.scale_mode == ScaleMotion::still ? at : Pt{};
  // This is the buffer that glyphs clears and refills later, so the placeholder's quads must
  // become instances before this function returns.
  std::vector<text::GlyphQuad>& quads = cx.paint->quads;
  quads.clear();
  // The offsets live on the shared context; they are set back to zero after drawing so that other
  // texts do not inherit this snap.
  cx.pixel_offset_x = tf.snap.x;
  cx.pixel_offset_y = tf.snap.y;
  text::draw_layout_glyphs_uncached(cx, *layout, emitter.x, emitter.y, quads, r,
                                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
  cx.pixel_offset_x = 0;
  cx.pixel_offset_y = 0;
  const Vec4 colour = prepared(e.placeholder_color, encodes_text(f), p.opacity);
  const bool as_is = tf.scale_mode == ScaleMotion::still && c == r;
  for (const text::GlyphQuad& q : quads) {
    auto in = text::glyph_instance(q, cx, f.glyph_images, el::Color{colour.x, colour.y, colour.z, colour.w},
                                   tf.clip.clip, tf.clip.fade_widths, tf.clip.clip);
    if (!in) continue;
    if (!as_is) {
      if (in->params.y == 2.0f && in->uv.z == 0.0f) in->uv = {in->uv.x, in->uv.y, in->rect.z, in->rect.w};
      in->rect = {at.x + (in->rect.x - emitter.x) * c, at.y + (in->rect.y - emitter.y) * c, in->rect.z * c / r,
                  in->rect.w * c / r};
    }
    f.instances->push_back(*in);
  }
}

// The first argument is x, y, width and height, the second is four edges. A quad that merely
// touches the clip is kept.
bool outside(const Vec4& q, const Vec4& clip) {
  return q.x + q.z < clip.x || q.y + q.w < clip.y || q.x > clip.z || q.y > clip.w;
}

// Precedence rises from the base colour to the span's, then the record colours, where the last
// match wins, and finally the links, where the first match with a text colour ends the search.
el::Color glyph_colour(const TextContent& t, std::span<const ColouredRange> record_colours,
                       const std::vector<LinkLook>& looks, const text::GlyphQuad& q, const el::Color& base) {
  el::Color out = base;
  // Style numbers start at 1, so style 3 reads spans[2]; zero or a number past the end keeps the
  // base colour.
  if (q.style != 0 && q.style <= t.spans.size()) {
    if (const auto& c = t.spans[q.style - 1].color) out = *c;
  }
  const auto at = static_cast<std::uint32_t>(std::max(q.text_index, 0));
  for (const ColouredRange& r : record_colours) {
    if (r.start <= at && at < r.end) out = r.color;
  }
  for (const LinkLook& l : looks) {
    if (l.look.text_color && l.start <= at && at < l.end) return *l.look.text_color;
  }
  return out;
}

// The glyphs of the lines meeting `band` (`shown`, the reach of those lines).
void glyphs(ContentFrame& f, const TextContent& t, const TextFrame& tf, const std::vector<LinkLook>& looks,
            const el::Color& colour, float opacity, float c, float r, const std::pair<float, float>& band,
            const text::WindowReach& shown, std::uint32_t& glyph_count) {
  text::TextCx& cx = *f.text;
  // The quads go to the context's buffer, kept from text to text; a secure field's are
  // its own and go with its painting.
  std::vector<text::GlyphQuad> own;
  std::vector<text::GlyphQuad>& quads = t.edit && t.edit->state->secure ? own : cx.paint->quads;
  quads.clear();
  if (t.run_colours) {
    text::set_run_colors(cx, colour, t.spans, *t.run_colours, t.spans_serial);
  } else {
    text::set_run_colors(cx, colour, t.spans);
  }
  const auto [lo, hi] = band;
  cx.pixel_offset_x = tf.snap.x;
  cx.pixel_offset_y = tf.snap.y;
  const Pt e = tf.glyph_origin;
  // The shared shaping is used only at the exact scale it was made for; at another scale the
  // text's own layout is drawn.
  if (const std::optional<TextContent::StripPiece>& piece = t.strip_piece; piece && piece->scale == r) {
    // The segment lands at the origin: its own x along the shaped line is taken off.
    const auto& segments = piece->strip->segments;
    // The binary search relies on segments being sorted by text index. With a segment at x = 120
    // and e.x = 30 the strip is drawn from -90, which puts that segment at 30.
    const auto seg = std::ranges::lower_bound(segments, piece->entry, {}, &text::ShapedStrip::Segment::text_index);
    const float seg_x = seg != segments.end() ? seg->x : 0.0f;
    const std::size_t first = quads.size();
    text::draw_strip_segment(cx, *piece->strip, piece->entry, e.x - seg_x, e.y, quads);
    // Its glyphs stand at the start of this text, which its colour ranges count from.
    for (std::size_t k = first; k < quads.size(); ++k) quads[k].text_index = 0;
  } else if (t.direct_glyphs || (t.edit && t.edit->state->secure)) {
    // Secure text takes this route even without direct_glyphs, so it does not go through
    // draw_layout_glyphs.
    text::draw_layout_glyphs_uncached(cx, *t.layout, e.x, e.y, quads, r, lo, hi);
  } else {
    text::draw_layout_glyphs(cx, t.layout, e.x, e.y, quads, r, lo, hi);
  }
  cx.pixel_offset_x = 0;
  cx.pixel_offset_y = 0;
  // The quads have been produced by now, but no instance is added and the glyph count is left
  // alone.
  if (t.flight_target) return;  // the flight draws these glyphs
  // The emitter places pens at layout positions and rasterises at R: positions map by C,
  // sizes by C / R.
  const bool mapped = !(c == 1.0f && r == 1.0f && tf.origin == e);
  // At c = 1.5 and r = 2 a quad 20 wide becomes 15 wide, while an offset of 40 from the emitter
  // becomes 60 from the origin.
  const float size_scale = c / r;
  auto map = [&](Vec4 q) {
    return Vec4{(q.x - e.x) * c + tf.origin.x, (q.y - e.y) * c + tf.origin.y, q.z * size_scale, q.w * size_scale};
  };
  const Vec4& clip = tf.clip.clip;
  // Only the colours of marks on those lines can fall on one of their glyphs.
  std::vector<ColouredRange> colours;
  for (const ColouredRange& m : t.record_colours) {
    if (shown.reaches(m.start, m.end)) colours.push_back(m);
  }
  PreparedColours prepare(encodes_text(f), opacity);
  text::GlyphInstancer instance(cx, f.glyph_images, clip, tf.clip.fade_widths, clip);
  for (const text::GlyphQuad& q : quads) {
    const Vec4 quad = mapped ? map({q.x, q.y, q.width, q.height}) : Vec4{q.x, q.y, q.width, q.height};
    // The test uses the mapped quad, since the clip is in device pixels. Glyphs dropped here, or
    // not yet revealed, are not counted.
    if (outside(quad, clip)) continue;
    Vec4 pm = prepare(glyph_colour(t, colours, looks, q, colour));
    if (t.reveal && !t.reveal->marks.empty()) {
      const float factor = reveal_factor(*t.reveal, static_cast<std::uint32_t>(std::max(q.text_index, 0)), f.now);
      if (factor <= 0.0f) continue;
      // All four channels are scaled together, so the colour fades along with its alpha.
      pm = {pm.x * factor, pm.y * factor, pm.z * factor, pm.w * factor};
    }
    ++glyph_count;
    auto in = instance(q, el::Color{pm.x, pm.y, pm.z, pm.w});
    if (!in) continue;
    if (mapped) {
      // The size has to be copied out before the next line overwrites the rectangle with the
      // scaled one.
      if (in->params.y == 2.0f && in->uv.z == 0.0f) in->uv = {in->uv.x, in->uv.y, in->rect.z, in->rect.w};
      in->rect = quad;
    }
    f.instances->push_back(*in);
  }
}

void selection_highlight(ContentFrame& f, const TextContent& t, const TextFrame& tf, const ContentParams& p, float c) {
  // The selection is kept in the full text's offsets and is converted to the displayed text, which
  // may be elided, before the layout is asked about it.
  const auto [start, end] = displayed_selection_range(t.selected->first, t.selected->second, t.elided);
  selection::paint_selection(*f.instances, *t.layout, start, end, tf.x, tf.y0,
                             highlight(f, tf, t.selection_color, p.opacity, c));
}

}  // namespace

// In a box from 0 to 200, a layout width of 50.2 at c = 2 rounds up to 101, so centred lines start
// at 49.5 and end-aligned ones at 99. A text wider than its box starts left of x0 in both cases.
float aligned_x(float x0, float x1, float layout_width, float c, text::TextAlign alignment,
                text::LineAlign line_align) {
  if (line_align != text::LineAlign::Start) return x0;
  const float w = std::ceil(layout_width * c);
  if (alignment == text::TextAlign::centre) return x0 + (x1 - x0 - w) * 0.5f;
  if (alignment == text::TextAlign::end) return x1 - w;
  return x0;
}

// Falls linearly from 1. Reduced motion reaches 0 after 0.15 seconds and stays there. Otherwise it
// crosses 0 at progress 0.25 when the heights differ by more than 2 points, or at 0.4 when they do
// not, and then goes negative, so test it with "above 0".
float leaving_flight_weight(const LeavingFlight& flight, double now, bool reduced_motion) {
  if (reduced_motion) return 1.0f - static_cast<float>(std::clamp((now - flight.start) / 0.15, 0.0, 1.0));
  const float v = std::clamp(flight.progress, 0.0f, 1.0f);
  if (std::fabs(flight.destination_height - flight.old_height) > 2.0f) return 1.0f - 4.0f * v;
  return 1.0f - v / 0.4f;
}

float text_snap_offset(float v) {
  const float fraction = v - std::round(v);
  return std::fabs(fraction) >= 1.0f / 64.0f ? fraction : 0.0f;
}

float reveal_factor(const RevealMark& reveal, std::uint32_t i, double now_frame) {
  const auto& m = reveal.marks;
  // Finds the first mark past i; the one before it governs the character. Characters ahead of the
  // first mark, or with no marks at all, are fully shown.
  const auto it = std::upper_bound(m.begin(), m.end(), i, [](std::uint32_t v, const auto& e) { return v < e.first; });
  if (it == m.begin()) return 1.0f;
  const double t0 = std::prev(it)->second;
  const double now = reveal.clock.value_or(now_frame);
  // Without a duration the character appears at once, and the division below is avoided.
  if (reveal.duration <= 0.0f) return now >= t0 ? 1.0f : 0.0f;
  const float u = static_cast<float>(std::clamp((now - t0) / reveal.duration, 0.0, 1.0));
  const float rest = 1.0f - u;
  // A cubic ease-out: a character marked at 1.0 with a duration of 0.4 is halfway at 1.2, and has
  // reached 1 - 0.125 = 0.875.
  return 1.0f - rest * rest * rest;
}

void paint_text(ContentFrame& f, const TextContent& t, const el::Color& colour, const ContentParams& p,
                const RasterScale& rs, std::uint32_t& glyph_count) {
  // The field helpers read the edit state without checking it, so a field lacking one must stop
  // here.
  if (!f.text || !t.layout || (t.edit && !t.edit->state)) return;
  const float c = rs.current;
  const TextFrame tf = text_frame(f, t, p, c);
  // A long text is painted for the lines in the band its glyphs are drawn for: the
  // marks, links and boxes of the others are not computed.
  const std::pair<float, float> band = vertical_band(f, t, tf, c, rs.raster);
  const text::LineWindow shown = text::visible_lines(*t.layout, band.first, band.second);
  std::vector<LinkLook> looks =
      t.links.empty() ? std::vector<LinkLook>{}
                      : link_looks(t.links, t.link_state, t.spans, t.color, !t.box_ranges.empty(), t.elided);
  const text::WindowReach reach = text::window_reach(*t.layout, shown);
  // Links outside the visible lines are dropped once, so that neither the boxes nor the per-glyph
  // colour lookup has to consider them.
  std::erase_if(looks, [&](const LinkLook& l) { return !reach.reaches(l.start, l.end); });
  const Vec4 text_colour = prepared(colour, encodes_text(f), p.opacity);
  if (t.rich && std::any_of(t.rich->blocks.begin(), t.rich->blocks.end(), [](const auto& b) { return b.kind != 0; })) {
    const text::paint::MarkerRecord record{.origin_x = tf.origin.x,
                                           .origin_y = tf.origin.y,
                                           .default_color = colour,
                                           .encode_srgb = encodes_text(f),
                                           .pixel_offset_x = tf.snap.x,
                                           .pixel_offset_y = tf.snap.y,
                                           .clip = tf.clip.clip,
                                           .fades = {tf.clip.fade_widths, tf.clip.clip}};
    // The edges are passed without the snap because the record carries it separately as pixel
    // offsets.
    text::paint::list_markers(*f.instances, *f.text, f.glyph_images, *t.rich, *t.layout, tf.x0 - tf.snap.x,
                              tf.x1 - tf.snap.x, f.device_scale, c, rs.raster, p.opacity, record, shown);
  }
  // Decided along with the other field parts but drawn last, so that the caret lies over the
  // glyphs.
  bool caret = false;
  if (t.edit && !t.edit->hidden_by_flight) {
    const EditView& e = *t.edit;
    const el::EditState& s = *e.state;
    // Text being composed counts as content, so the placeholder gives way to it even while the
    // field's own text is empty.
    if (s.text.empty() && !s.composition && !e.placeholder.empty()) placeholder(f, t, tf, p, c, rs.raster);
    if (e.focused) {
      field_selection(f, t, tf, p.opacity, c);
      if (s.composition && !s.secure) composition_underline(f, t, tf, text_colour, c);
      caret = p.caret_visible;
    }
    if (e.spell_check && !s.secure && !s.composition) misspelling_waves(f, t, tf, c);
  }
  mark_fills(f, t, tf, p.opacity, c, reach);
  std::vector<text::InlineIconPlace> pill_icons;
  // Must run before pills, which draws the icon places collected here over the boxes.
  text_boxes(f, t, tf, colour, c, looks, t.reveal, pill_icons, shown);
  if (!t.pills.empty()) pills(f, t, tf, colour, c, rs.raster, pill_icons);
  if (t.selected) selection_highlight(f, t, tf, p, c);
  glyphs(f, t, tf, looks, colour, p.opacity, c, rs.raster, band, reach, glyph_count);
  if (caret) {
    const auto& r = p.caret_rect;
    // The caret's rectangle is used as given, with neither the snap nor the field's scroll applied
    // to it here.
    f.instances->push_back(
        plain_rect({r[0], r[1], r[2], r[3]}, prepared(t.edit->caret_color, f.encode_srgb, p.opacity), tf.clip));
  }
}

}  // namespace kelp::paint
