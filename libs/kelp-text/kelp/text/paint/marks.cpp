#include "kelp/text/paint/marks.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>

#include "kelp/text/color.h"
#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::text::paint {
namespace {

float rnd(float v) { return std::round(v); }

Color encoded(const Color& c, bool encode) {
  if (!encode) return c;
  return {encode_srgb(c.r), encode_srgb(c.g), encode_srgb(c.b), c.a};
}

std::shared_mutex alias_lock;
std::function<const IconSource*(const IconSource*)> alias_resolver;
std::uint64_t alias_identity = 0;  // 0: no resolver

// What the marker and band walk reads of a line, in the layout's place.
struct LineExtent {
  float top = 0, baseline = 0, bottom = 0;
  BreakReason reason = BreakReason::end;
};

// Every line's extent in line order from the first line of segment `from`, read straight
// from the blocks that hold the lines: a long document has tens of thousands, and finding
// each one's block (and copying its runs' places) on every paint would cost more than the
// markers themselves. The walk stops where `visit` answers false.
template <class Visit>
void each_line_extent(const TextLayout& layout, std::size_t from, Visit visit) {
  const std::vector<Segment>& segments = layout.segments();
  for (std::size_t i = from; i < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!s.lines) continue;
    for (const BrokenLine& held : s.lines->lines) {
      const bool more = visit(LineExtent{
          .top = held.top + s.y, .baseline = held.baseline + s.y, .bottom = held.bottom + s.y, .reason = held.reason});
      if (!more) return;
    }
  }
}

// Where a walk of the lines up to a window starts: the first line of a paragraph at or
// before the window's first line, the segment that line opens and the paragraph's number.
struct WalkStart {
  std::size_t paragraph = 0, segment = 0, line = 0;
};

// In a layout of one paragraph a segment, each with its lines, the paragraph holding line
// `line` is found among the segments by their first lines; another layout is walked from
// its top.
WalkStart walk_start(const TextLayout& layout, std::size_t line) {
  const std::vector<Segment>& segments = layout.segments();
  if (line == 0 || !layout.pieces_are_paragraphs || layout.pieces.size() != segments.size()) return {};
  const auto after = std::upper_bound(segments.begin(), segments.end(), line,
                                      [](std::size_t v, const Segment& s) { return v < s.line; });
  const auto p = static_cast<std::size_t>(after - segments.begin()) - 1;
  return {.paragraph = p, .segment = p, .line = segments[p].line};
}

// The numbers of a document's numbered items, one count a list level: a bullet ends the
// count at its level and those below, a number adds one at its level and ends the deeper
// ones, and a paragraph outside the lists ends them all.
struct ListCounters {
  std::array<std::uint32_t, 4> at{};
  // Counts a paragraph of block `b`: the number it shows (0 for one that shows none).
  std::uint32_t add(BlockKind b) {
    const int lv = std::min<int>(b.level, 3);
    if (b.kind != 1 && b.kind != 2) {
      at = {};
      return 0;
    }
    for (int d = lv + 1; d < 4; ++d) at[d] = 0;
    at[lv] = b.kind == 2 ? at[lv] + 1 : 0;
    return at[lv];
  }
  // Counts the paragraphs [first, end) that start a list item or leave the lists (a
  // paragraph continuing the item before it counts as that item).
  void count(const RichText& text, std::size_t first, std::size_t end) {
    auto skip = text.continuing.lower_bound(first);
    for (std::size_t p = first; p < end; ++p) {
      if (skip != text.continuing.end() && *skip == p) {
        ++skip;
        continue;
      }
      add(p < text.blocks.size() ? text.blocks[p] : BlockKind{});
    }
  }
};

// The lines [first, end) a paint draws the markers and bands of.
struct MarkedLines {
  std::size_t first = 0, end = 0;
};
MarkedLines marked_lines(const TextLayout& layout, const LineWindow& window) {
  return {.first = window.first, .end = std::min(window.end, layout.line_count())};
}

draw::Instance rect_instance(float x, float y, float w, float h, float radius, const Color& premul,
                             const MarkerRecord& rec) {
  draw::Instance in;
  in.rect = {x, y, w, h};
  in.radii = {radius, radius, radius, radius};
  in.fill = {premul.r, premul.g, premul.b, premul.a};
  in.params = {0, 0, 0, 1};
  in.clip = rec.clip;
  in.fade = draw::pack_clip_fade(rec.fades.widths, rec.fades.origin, rec.clip);
  return in;
}

Color premultiplied(const Color& c, float alpha, bool encode) {
  Color e = encoded(c, encode);
  return {e.r * alpha, e.g * alpha, e.b * alpha, alpha};
}

}  // namespace

void push_box(std::vector<draw::Instance>& out, const BoxShadow& sh, const Color& color, const ShadowBox& box,
              PushBanded banded) {
  float s = sh.spread * box.scale;
  float sx = box.x + sh.offset_x * box.scale - s, sy = box.y + sh.offset_y * box.scale - s;
  float sw = box.width + 2 * s, shh = box.height + 2 * s;
  std::array<float, 4> radii{};
  for (int i = 0; i < 4; ++i) radii[i] = box.radii[i] > 0 ? std::max(box.radii[i] + s, 0.0f) : 0.0f;
  float o = box.opacity * color.a;
  Color c = encoded(color, box.encode_srgb);
  draw::Vec4 fill{c.r * o, c.g * o, c.b * o, o};
  bool zero_offset = sh.offset_x == 0 && sh.offset_y == 0;
  draw::Instance in;
  in.rect = {sx, sy, sw, shh};
  in.radii = {radii[0], radii[1], radii[2], radii[3]};
  in.clip = box.clip;
  in.fade = draw::pack_clip_fade(box.fades.widths, box.fades.origin, box.clip);
  if (sh.blur <= 0 && (box.cut_out == 0 || zero_offset)) {
    if (zero_offset && s <= 0) return;
    if (zero_offset) {
      in.border = fill;
      in.params = {s, 0, 0, 1};
    } else {
      in.fill = fill;
      in.params = {0, 0, 0, 1};
    }
    out.push_back(in);
    return;
  }
  float sigma = std::max(sh.blur * box.blur_scale * 0.5f, 0.5f);
  in.fill = fill;
  in.params = {0, 1, sigma, 1};
  if (box.cut_out) {
    in.uv = {box.x - sx, box.y - sy, box.width, box.height};
    in.radii.w = box.cut_out_radius;
  }
  if (box.banded && banded) {
    float m = 0;
    for (float r : box.declared_radii) m = std::max(m, r < 0 ? -1.5286648f * r : r);
    m += 1;
    draw::Vec4 inner{box.x - sx + m, box.y - sy + m, box.x - sx + box.width - m, box.y - sy + box.height - m};
    banded(out, in, inner, sigma * 3 + 1);
    return;
  }
  out.push_back(in);
}

std::optional<CaretRect> caret_rect(float k, float p, const CaretInput& in, const draw::Vec4& rect, bool snap) {
  if (!in.layout) return std::nullopt;
  const TextLayout& l = *in.layout;
  float left = rect.x + in.padding_left * k * p, right = rect.z - in.padding_right * k * p;
  float top_pad = in.padding_top * k * p;
  float start = left;
  if (!in.wraps) {
    float w = std::ceil(l.width * k);
    if (in.alignment == TextAlign::centre) start = left + (right - left - w) * 0.5f;
    if (in.alignment == TextAlign::end) start = right - w;
    start -= in.scroll_x * k;
  }
  std::uint32_t caret = std::min<std::uint32_t>(in.caret, static_cast<std::uint32_t>(l.text.size()));
  // Cursor geometry: the caret's place on its line, in visual order.
  float x0 = 0, y0 = 0, y1 = 0;
  if (l.line_count() > 0) {
    CaretPosition pos = caret_position(l, caret);
    x0 = pos.x;
    y0 = l.line(pos.line).top;
    y1 = l.line(pos.line).bottom;
  }
  float h;
  if (y1 <= y0) {
    float lh = in.line_height > 0 ? in.line_height : 1.25f * in.font_size;
    h = lh * p;
  } else {
    h = y1 - y0;
  }
  h *= k;
  float x = start + k * x0, y = rect.y + top_pad + k * y0;
  float logical_x = x;
  float width;
  if (std::fabs(k - 1) <= 0.00001f) {
    float frac = snap ? rect.x - rnd(rect.x) : 0.0f;
    if (std::fabs(frac) < 1.0f / 64) frac = 0;
    x = rnd(x - frac) + frac;
    width = rnd(1.5f * p);
  } else {
    width = 1.5f * p * k;
  }
  width = std::max(width, 1.0f);
  return CaretRect{x, y + 0.1f * h, width, 0.8f * h, logical_x / p, y / p, 2 * k, h / p};
}

void set_icon_alias_resolver(std::function<const IconSource*(const IconSource*)> resolver) {
  static std::uint64_t installed = 0;
  std::unique_lock lock(alias_lock);
  alias_identity = resolver ? ++installed : 0;
  alias_resolver = std::move(resolver);
}

std::uint64_t icon_alias_identity() {
  std::shared_lock lock(alias_lock);
  return alias_identity;
}

std::optional<GlyphQuad> icon_instance(TextCx& cx, const IconSource& icon_in, std::uint32_t size, float x, float y) {
  const IconSource* icon = &icon_in;
  {
    std::shared_lock lock(alias_lock);
    if (alias_resolver) {
      if (const IconSource* other = alias_resolver(icon)) icon = other;
    }
  }
  // Which icon is drawn follows the alias resolver, which may change between frames.
  if (cx.paint->recording) cx.paint->recording->reusable = false;
  IconKey key{icon, size};
  auto quad = [&](const AtlasSlot& s) {
    cx.atlas.touch(s);
    return GlyphQuad{x, y, float(size), float(size), float(s.x + 1), float(s.page * page_side + s.y + 1), 0, 0, 0};
  };
  if (auto it = cx.atlas.icon_slots.find(key); it != cx.atlas.icon_slots.end()) {
    if (std::holds_alternative<NoImage>(it->second)) return std::nullopt;
    return quad(std::get<AtlasSlot>(it->second));
  }
  auto r = icon::rasterize(*icon, size, cx.atlas);
  if (std::holds_alternative<icon::Empty>(r)) {
    cx.atlas.icon_slots[key] = NoImage{};
    return std::nullopt;
  }
  if (const auto* slot = std::get_if<AtlasSlot>(&r)) {
    cx.atlas.icon_slots[key] = *slot;
    // Allocation already marked the page; the quad samples inside the one-pixel margin.
    return GlyphQuad{x, y, float(size), float(size), float(slot->x + 1), float(slot->page * page_side + slot->y + 1), 0,
                     0, 0};
  }
  return std::nullopt;
}

std::vector<ListMarker> list_marker_positions(const RichText& text, const TextLayout& layout, float zoom, float scale,
                                              float origin_y, const LineWindow& window) {
  float fs = text.style.font_size;
  float step = std::max(rnd(1.45f * fs), 18.0f);
  std::vector<ListMarker> markers;
  ListCounters counters;
  auto block_of = [&](std::size_t p) { return p < text.blocks.size() ? text.blocks[p] : BlockKind{}; };
  if (layout.line_count() == 0) {
    BlockKind b = block_of(0);
    if (b.kind == 1 || b.kind == 2) {
      int lv = std::min<int>(b.level, 3);
      markers.push_back({rnd(step * static_cast<float>(lv + 1) * zoom), origin_y + 0.8f * fs * zoom * scale,
                         b.kind == 1 ? MarkerKind::Bullet : MarkerKind::Number, b.level, 1});
    }
    return markers;
  }
  const MarkedLines lines = marked_lines(layout, window);
  // The numbers count every list paragraph from the top: those of the paragraphs before
  // the walk are counted from their blocks alone, and only the shown ones get a marker.
  const WalkStart start = walk_start(layout, lines.first);
  counters.count(text, 0, start.paragraph);
  std::size_t paragraph = start.paragraph, li = start.line;
  bool para_start = true;
  each_line_extent(layout, start.segment, [&](const LineExtent& line) {
    if (li >= lines.end) return false;
    if (para_start && !text.continuing.contains(paragraph)) {
      const BlockKind b = block_of(paragraph);
      const std::uint32_t number = counters.add(b);
      if (li >= lines.first && (b.kind == 1 || b.kind == 2)) {
        const float x = rnd(static_cast<float>(std::min<int>(b.level, 3) + 1) * step * zoom);
        markers.push_back({x, origin_y + line.baseline * scale, b.kind == 1 ? MarkerKind::Bullet : MarkerKind::Number,
                           b.level, number});
      }
    }
    para_start = line.reason == BreakReason::newline;
    if (para_start) ++paragraph;
    ++li;
    return true;
  });
  return markers;
}

void list_markers(std::vector<draw::Instance>& out, TextCx& cx, ImageStore* images, const RichText& text,
                  const TextLayout& layout, float left, float right, float zoom, float scale, float glyph_scale,
                  float opacity, const MarkerRecord& rec, const LineWindow& window) {
  const TextStyle& st = text.style;
  float fs = st.font_size;
  float default_lh = (st.line_height > 0 ? st.line_height : 1.25f * fs) * zoom * scale;
  bool unit = scale == 1.0f;
  Color marker = text.marker_color ? *text.marker_color
                                   : Color{rec.default_color.r, rec.default_color.g, rec.default_color.b, 0.68f};
  float band_width = std::max({right - left, layout.width * scale, 40 * zoom * scale});
  const bool any_line = layout.line_count() > 0;
  const MarkedLines lines = marked_lines(layout, window);
  struct Band {
    bool open = false;
    float top = 0, bottom = 0;
    std::size_t last = 0;  // its last line
  } quote, code;
  // A band is drawn when one of its lines is; one before the shown lines is not.
  auto drawn = [&](const Band& b) { return !any_line || b.last >= lines.first; };
  auto close_code = [&] {
    if (!code.open) return;
    code.open = false;
    if (!drawn(code)) return;
    float g = unit ? rnd(2 * zoom) : 2 * zoom * scale;
    float a = text.code_band.a * opacity;
    out.push_back(rect_instance(left + rec.pixel_offset_x, code.top - g + rec.pixel_offset_y, band_width,
                                code.bottom - code.top + 2 * g, 6 * zoom * scale,
                                premultiplied(text.code_band, a, rec.encode_srgb), rec));
  };
  auto close_quote = [&] {
    if (!quote.open) return;
    quote.open = false;
    if (!drawn(quote)) return;
    float w, g, x;
    if (unit) {
      w = std::max(rnd(3 * zoom), 2.0f);
      g = rnd(2 * zoom);
      x = rnd(rec.origin_x + 2 * zoom) + rec.pixel_offset_x;
    } else {
      w = std::max(3 * zoom * scale, 2 * scale);
      g = 2 * zoom * scale;
      x = rec.origin_x + g + rec.pixel_offset_x;
    }
    float y = quote.top + g + rec.pixel_offset_y;
    float h = std::max(quote.bottom - quote.top - 2 * g, 4 * zoom * scale);
    float a = text.quote_bar.a * opacity;
    out.push_back(rect_instance(x, y, w, h, w / 2, premultiplied(text.quote_bar, a, rec.encode_srgb), rec));
  };
  auto extend = [](Band& b, float top, float bottom, std::size_t line) {
    if (!b.open) {
      b.open = true;
      b.top = top;
    }
    b.bottom = bottom;
    b.last = line;
  };
  auto block_of = [&](std::size_t p) { return p < text.blocks.size() ? text.blocks[p] : BlockKind{}; };
  std::vector<ListMarker> markers = list_marker_positions(text, layout, zoom, scale, rec.origin_y, window);
  if (!any_line) {
    BlockKind b = block_of(0);
    if (b.kind == 3 || b.kind == 4) extend(b.kind == 3 ? quote : code, rec.origin_y, rec.origin_y + default_lh, 0);
  }
  // The walk starts at the paragraph holding the first shown line; a band open there opened
  // at the first paragraph of its run of the same kind, from whose first line it is drawn.
  const WalkStart start = any_line ? walk_start(layout, lines.first) : WalkStart{};
  if (const BlockKind b = block_of(start.paragraph); start.paragraph > 0 && (b.kind == 3 || b.kind == 4)) {
    std::size_t opened = start.paragraph;
    while (opened > 0 && block_of(opened - 1).kind == b.kind) --opened;
    if (const Segment& s = layout.segments()[opened]; opened < start.paragraph && s.lines && !s.lines->lines.empty()) {
      extend(b.kind == 3 ? quote : code, (s.lines->lines.front().top + s.y) * scale + rec.origin_y, 0, s.line);
    }
  }
  std::size_t paragraph = start.paragraph, li = start.line;
  bool para_start = true;
  each_line_extent(layout, start.segment, [&](const LineExtent& line) {
    const std::size_t at = li++;
    const bool starts = std::exchange(para_start, line.reason == BreakReason::newline);
    const std::size_t p = paragraph;
    if (para_start) ++paragraph;
    // Before the shown lines a band only opens and closes where a paragraph starts: the
    // later lines of a paragraph keep its kind, and a band closed there is not drawn.
    if (at < lines.first && !starts) return true;
    BlockKind b = block_of(p);
    float top = line.top * scale + rec.origin_y;
    float bottom = line.bottom > line.top ? line.bottom * scale + rec.origin_y : top + default_lh;
    if (at >= lines.end) {
      // Past them, only the band still open runs on to its end.
      Band* open = quote.open ? &quote : code.open ? &code : nullptr;
      if (open == nullptr) return false;
      if (b.kind == (open == &quote ? 3 : 4)) {
        extend(*open, top, bottom, at);
        return true;
      }
      close_code();
      close_quote();
      return false;
    }
    if (b.kind == 3) {
      close_code();
      extend(quote, top, bottom, at);
    } else if (b.kind == 4) {
      close_quote();
      extend(code, top, bottom, at);
    } else {
      close_code();
      close_quote();
    }
    return true;
  });
  close_code();
  close_quote();
  Color mc = encoded(marker, rec.encode_srgb);
  std::vector<GlyphQuad>& quads = cx.paint->quads;  // a number's glyphs, one number after another
  for (const ListMarker& m : markers) {
    if (m.kind == MarkerKind::Bullet) {
      float d, x, y;
      if (unit) {
        d = std::max(rnd(4.5f * zoom), 3.0f);
        x = rnd(m.x - rnd(7 * zoom) + rec.origin_x - d);
        y = rnd(m.y - 0.34f * fs * zoom - d / 2);
      } else {
        d = std::max(4.5f * zoom * scale, 3 * scale);
        x = (m.x - rnd(7 * zoom)) * scale + rec.origin_x - d;
        y = m.y - 0.34f * fs * zoom * scale - d / 2;
      }
      float a = marker.a * opacity * (m.level == 1 ? 0.65f : 1.0f);
      float radius = m.level >= 2 ? zoom * scale : d / 2;
      out.push_back(rect_instance(x, y, d, d, radius, {mc.r * a, mc.g * a, mc.b * a, a}, rec));
      continue;
    }
    TextStyle ns = st;
    ns.font_size = st.font_size * zoom;
    std::string label = std::to_string(m.number) + ".";
    auto nl = layout_plain(cx, label, {}, ns, 0, glyph_scale, unbounded);
    float first_baseline = nl->line_count() == 0 ? 0.8f * fs * zoom : nl->line(0).baseline / glyph_scale;
    float x = (m.x - rnd(5 * zoom) - nl->width / glyph_scale) * scale + rec.origin_x;
    float y = m.y - first_baseline * scale;
    if (unit) {
      x = rnd(x);
      y = rnd(y);
    }
    quads.clear();
    cx.pixel_offset_x = rec.pixel_offset_x;
    cx.pixel_offset_y = rec.pixel_offset_y;
    draw_layout_glyphs_uncached(cx, *nl, x, y, quads, 1, -INFINITY, INFINITY);
    cx.pixel_offset_x = cx.pixel_offset_y = 0;
    float a = marker.a * opacity;
    Color color{mc.r * a, mc.g * a, mc.b * a, a};
    float ratio = scale / glyph_scale;
    for (GlyphQuad q : quads) {
      auto in = glyph_instance(q, cx, images, color, rec.clip, rec.fades.widths, rec.fades.origin);
      if (!in) continue;
      if (ratio != 1.0f) {
        in->uv.z = q.width;
        in->uv.w = q.height;
        in->rect = {rec.origin_x + (q.x - rec.origin_x) * ratio, rec.origin_y + (q.y - rec.origin_y) * ratio,
                    q.width * ratio, q.height * ratio};
      }
      out.push_back(*in);
    }
  }
}

}  // namespace kelp::text::paint
