/*
 * Turns styled text ranges into rectangles to paint, reading glyph runs, boxes and clusters from a
 * finished layout. Strikes, marks and range records go through `range_rects`, which cuts a byte
 * range into pieces per line in layout units; span backgrounds and pills walk the lines
 * themselves. The origin is added last, and most edges are rounded to whole pixels. The painters
 * append to one shared `boxes` list, and `range_decorations` also restyles boxes it finds there,
 * so it has to run after the calls whose backgrounds it should take over.
 */
#include "kelp/text/decorations.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace kelp::text {
namespace {

float rnd(float v) { return std::round(v); }

// Distances from the baseline, both zero or more. Zero means that no run gave a value, which
// callers take as the sign to use a fallback.
struct Extents {
  float ascent = 0, descent = 0;
};

// Takes the largest ascent and descent of the line's runs that share a byte with the half-open
// range [start, end). A run that ends exactly at `start` does not count.
Extents run_extents(const TextLayout& l, const Line& line, std::uint32_t start, std::uint32_t end) {
  Extents e;
  for (const GlyphRun& g : line.runs) {
    if (g.text_end <= start || g.text_start >= end) continue;
    const ShapedRun& r = l.run(g.run);
    if (!std::isnan(r.ascent)) e.ascent = std::max(e.ascent, r.ascent);
    // The descent may come with either sign; `fabs` makes it a distance below the baseline.
    if (!std::isnan(r.descent)) e.descent = std::max(e.descent, std::fabs(r.descent));
  }
  return e;
}

// Gives the top and bottom of a background. The extents come from all of the range's runs on the
// line, not just those under `rect`, so pieces of one range on one line get equal heights. With
// baseline 50, ascent 10, descent 3, scale 1 and no origin the result is 39 and 54.
std::pair<float, float> padded(const TextLayout& l, const RangeRect& rect, std::uint32_t start, std::uint32_t end,
                               float scale, Origin o) {
  const Line& line = l.line(rect.line);
  Extents e = run_extents(l, line, start, end);
  if (e.ascent > 0 || e.descent > 0) {
    return {rnd(line.baseline + o.y - e.ascent - scale), rnd(line.baseline + o.y + e.descent + scale)};
  }
  // No run of the range gave a height, as when it covers only a box: the line's own top and bottom
  // stand in, without the extra scale unit.
  return {rnd(rect.y0 + o.y), rnd(rect.y1 + o.y)};
}

// Right edge of the line's rightmost run, less 0.01 so that the run which ends there still passes
// a `<= x1` test despite float error. A line without runs gives -0.01.
float content_end(const Line& line) {
  float end = -0.01f;
  bool any = false;
  for (const GlyphRun& g : line.runs) {
    end = std::max(any ? end : -1e30f, g.x + g.advance);
    any = true;
  }
  return any ? end - 0.01f : -0.01f;
}

// Adds one underline for the stretch x0 to x1, given in layout units. With `replace_existing` it
// first looks for a line already at that place and recolours it instead.
void underline_box(float x0, float x1, float baseline, const Line& line, float scale, Origin o, const Color& color,
                   std::vector<DecorationBox>& boxes, bool replace_existing) {
  float y = rnd(baseline + o.y + 2 * scale);
  // The last stretch of a line is rounded up so it covers the final glyph; inner ones go to the
  // nearest pixel, where the next one starts. Taking off 0.001 keeps an edge of 57.0004 at 57
  // rather than 58.
  float right = content_end(line) <= x1 ? std::ceil(x1 - 0.001f) : rnd(x1);
  // Rounding before and after adding the origin keeps its fraction from changing how an edge
  // rounds: 28.4 with origin 0.3 gives 28, while rounding the sum once would give 29.
  float left = rnd(rnd(x0) + o.x);
  right = rnd(right + o.x);
  DecorationBox b;
  b.x = left;
  b.y = y;
  b.width = right - left;
  b.height = std::max(scale, 1.0f);
  b.fill = color;
  if (replace_existing) {
    for (auto& prev : boxes) {
      // Radius 0 leaves out the rounded background boxes. The first box within 1.5 pixels in x,
      // width and y gets the new colour and keeps its own geometry.
      if (prev.radius == 0 && std::fabs(prev.x - b.x) <= 1.5f && std::fabs(prev.width - b.width) <= 1.5f &&
          std::fabs(prev.y - b.y) <= 1.5f) {
        prev.fill = color;
        return;
      }
    }
  }
  boxes.push_back(b);
}

}  // namespace

// The rectangles carry no origin and no rounding; callers add both. They come in line order, and
// an empty or reversed range gives none.
std::vector<RangeRect> range_rects(const TextLayout& l, std::uint32_t start, std::uint32_t end) {
  std::vector<RangeRect> out;
  if (start >= end) return out;
  // Lines follow the text in order, so only those from the first that reaches `start`
  // (a box may stand at a line's end) to the last that begins before `end` hold a piece:
  // a range's rectangles cost its own lines, not the whole text's.
  const std::size_t first = l.first_line_not([&](const Line& line) { return line.text_end < start; });
  // In mixed-direction text a logical range can fall apart into several visual pieces on
  // one line: one rectangle for each run of touching clusters, left to right.
  for (std::size_t li = first; li < l.line_count() && l.line(li).text_start < end; ++li) {
    const Line& line = l.line(li);
    bool open = false;
    // Feeds one stretch, in visual order, into the rectangles. `open` says that the last rectangle
    // belongs to this line and may still grow; it starts false on each line, so no rectangle runs
    // across two lines.
    auto add = [&](bool in, float x, float w) {
      if (!in) {
        open = false;
        return;
      }
      // `open` must be tested first, since `out` may be empty or end with a rectangle of an
      // earlier line.
      if (open && std::fabs(out.back().x1 - x) < 0.01f) {
        out.back().x1 = std::max(out.back().x1, x + w);
      } else {
        out.push_back({x, line.top, x + w, line.bottom, li});
        open = true;
      }
    };
    for (const LineItem& item : line.items) {
      if (item.is_box) {
        // A box counts as if it were a character at its byte index: for the range [4, 8) a box at
        // 4 is in and one at 8 is out.
        std::uint32_t at = l.box(item.index).index;
        add(at >= start && at < end, item.x, item.width);
        continue;
      }
      const GlyphRun& g = line.runs[item.index];
      // A piece's clusters hold its bytes in order: one outside the range has none in it,
      // and only ends the rectangle open before it.
      if (g.text_end <= start || g.text_start >= end) {
        if (g.cluster_end > g.cluster_start) open = false;
        continue;
      }
      // Odd embedding levels run right to left.
      bool rtl = l.run(g.run).level & 1;
      float x = g.x;
      for (std::uint32_t n = 0; n < g.cluster_end - g.cluster_start; ++n) {
        // Clusters are stored in text order while x grows to the right, so a right-to-left piece
        // is read backwards: clusters 3 to 5 are visited as 5, 4, 3.
        std::uint32_t k = rtl ? g.cluster_end - 1 - n : g.cluster_start + n;
        const Cluster& c = l.cluster(k);
        // The justification space belongs to the cluster before it; without it, x would fall
        // behind for the rest of the piece.
        float w = c.advance + (line.justify_gap(k, c.flags) ? line.justify_extra : 0.0f);
        // Sharing one byte is enough, so a range that ends inside a cluster covers the whole
        // cluster.
        add(c.start < end && c.end > start, x, w);
        x += w;
      }
    }
  }
  return out;
}

// Strike-through lines. A range that reaches the window is drawn on each line it covers, including
// those outside the window.
void decorations(float min_thickness, const TextLayout& l, std::span<const TextSpan> spans,
                 std::span<const StrikeRange> strikes, const Color& default_color, Origin o,
                 std::vector<DecorationBox>& boxes, const LineWindow& lines) {
  for (const StrikeRange& s : strikes) {
    if (s.start >= s.end || !reaches(l, lines, s.start, s.end)) continue;
    Color color = default_color;
    if (s.flags & 1) {
      color = s.color;
    } else {
      // Without a colour of its own, the strike takes that of the first coloured span that holds
      // all of it. A strike over [2, 8) with spans [0, 5) and [5, 10) keeps the default.
      for (const auto& sp : spans) {
        if (sp.start <= s.start && sp.end >= s.end && sp.color) {
          color = *sp.color;
          break;
        }
      }
    }
    for (const RangeRect& r : range_rects(l, s.start, s.end)) {
      // Written as a negated comparison so that a NaN width is dropped along with empty ones.
      if (!(r.x1 - r.x0 > 0) || r.line >= l.line_count()) continue;
      const Line& line = l.line(r.line);
      float offset, thickness;
      if (line.runs.empty()) {
        offset = line.ascent / 4;
        thickness = std::max(rnd(min_thickness), 1.0f);
      } else {
        // The line's first run sets the height for every piece on the line, so the strike stays
        // level where font sizes change. An offset of 0 falls back to 0.32 of the ascent: 16 for
        // an ascent of 50.
        const ShapedRun& run = l.run(line.runs[0].run);
        offset = run.strike_offset != 0 ? run.strike_offset : 0.32f * run.ascent;
        thickness = std::max(rnd(std::max(run.strike_size, min_thickness)), 1.0f);
      }
      DecorationBox b;
      b.x = r.x0 + o.x;
      b.y = rnd(line.baseline + o.y - offset);
      b.width = r.x1 - r.x0;
      b.height = thickness;
      b.fill = color;
      boxes.push_back(b);
    }
  }
}

// Backgrounds behind marked ranges, clamped to the text's length. The padding widens a box to the
// left and right only; its height comes from `padded`.
void mark_backgrounds(float scale, const TextLayout& l, std::span<const MarkBackground> marks, std::uint32_t text_len,
                      Origin o, std::vector<DecorationBox>& boxes, const LineWindow& lines) {
  for (const MarkBackground& m : marks) {
    std::uint32_t end = std::min(m.end, text_len);
    if (m.start >= end || !reaches(l, lines, m.start, end)) continue;
    if (!(m.fill.a > 0) && m.border_flags == 0) continue;
    float h = m.padding * scale;
    std::optional<std::pair<std::size_t, std::size_t>> prev;  // (box index, line)
    for (const RangeRect& r : range_rects(l, m.start, end)) {
      if (!(r.x1 - r.x0 > 0)) continue;
      auto [top, bottom] = padded(l, r, m.start, end, scale, o);
      float x = r.x0 + o.x - h, width = (r.x1 - r.x0) + 2 * h, height = std::max(bottom - top, 0.0f);
      if (prev && prev->second == r.line) {
        DecorationBox& p = boxes[prev->first];
        // Both boxes are widened by `h` at each end, so pieces that touch overlap by 2h. With h =
        // 2, pieces 10 to 30 and 30 to 50 give a box 8 to 32 and a new x of 28; 32 - 28 - 4 = 0,
        // and the box grows to 8 to 52. This also closes gaps under a pixel that `range_rects`
        // left.
        if (std::fabs(p.x + p.width - x - 2 * h) < 1) {
          p.width = x + width - p.x;
          if (height > p.height) {
            p.y = top;
            p.height = height;
          }
          continue;
        }
      }
      DecorationBox b;
      b.has_border = m.border_flags & 1;
      b.border_color = m.border_color;
      b.border_width = m.border_width * scale;
      b.x = x;
      b.y = top;
      b.width = width;
      b.height = height;
      b.fill = m.fill;
      b.radius = 4 * scale;
      b.last_index = m.end - 1;
      boxes.push_back(b);
      prev = {{boxes.size() - 1, r.line}};
    }
  }
}

// Works run by run rather than by range, drawing the background and underline of the span each run
// was shaped with.
void span_backgrounds(float scale, const TextLayout& l, std::span<const TextSpan> spans,
                      std::span<const RingRange> rings, Origin o, std::vector<DecorationBox>& boxes,
                      const LineWindow& lines) {
  bool any = std::any_of(spans.begin(), spans.end(), [](const TextSpan& s) { return s.background || s.underline; });
  if (!any) return;
  std::optional<std::size_t> last_bg;
  for (std::size_t li = lines.first; li < std::min(lines.end, l.line_count()); ++li) {
    const Line& line = l.line(li);
    for (const GlyphRun& g : line.runs) {
      const ShapedRun& run = l.run(g.run);
      std::uint16_t style = run.font.style;
      // The run's style is a position in `spans` counted from 1, with 0 for no span: style 3 means
      // `spans[2]`. The list must therefore be the one the layout was made with.
      if (style == 0 || style > spans.size()) continue;
      const TextSpan& sp = spans[style - 1];
      if (sp.background) {
        float cap = run.cap_height ? *run.cap_height : 0.7f * run.font.size;
        // The height follows the capitals, not the ascent: a cap height of 20 on a baseline at 100
        // gives 73 to 111.
        float top = rnd(line.baseline + o.y - 1.35f * cap), bottom = rnd(line.baseline + o.y + 0.55f * cap);
        float pad = sp.background_padding * scale;
        float left = rnd(g.x + o.x - pad), right = rnd(g.x + o.x + g.advance + pad);
        DecorationBox b;
        // Searched from the back, so the last ring that overlaps the span wins. The test uses the
        // span's range, not the run's, which gives all runs of a span the same ring.
        for (auto it = rings.rbegin(); it != rings.rend(); ++it) {
          if (it->width > 0 && it->start < sp.end && it->end > sp.start) {
            b.has_border = 1;
            b.border_color = it->color;
            b.border_width = it->width * scale;
            break;
          }
        }
        b.x = left;
        b.y = top;
        b.width = right - left;
        b.height = bottom - top;
        b.fill = *sp.background;
        b.radius = 4 * scale;
        b.last_index = std::min(sp.end, g.text_end) - 1;
        bool merged = false;
        // The previous background is kept by index: pushes may move the boxes in memory, and
        // underlines may have been added after it.
        if (last_bg) {
          DecorationBox& p = boxes[*last_bg];
          bool same_border = p.has_border == b.has_border &&
                             (!p.has_border || (p.border_color == b.border_color && p.border_width == b.border_width));
          // `last_bg` carries over from line to line, so the boxes must also overlap vertically
          // before they can join.
          bool overlap = p.y < b.y + b.height && b.y < p.y + p.height;
          if (p.fill == b.fill && same_border && std::fabs(p.radius - b.radius) <= 0.001f && overlap &&
              std::fabs(p.x + p.width - left - 2 * pad) < 1.5f) {
            float old_width = p.width;
            p.width = right - p.x;
            // The widest part sets the joined box's top and height. The comparison needs the width
            // from before the box grew.
            if (b.width > old_width) {
              p.y = b.y;
              p.height = b.height;
            }
            // Runs come in visual order, so a later one may hold earlier bytes; the maximum keeps
            // the index from going back.
            p.last_index = std::max(p.last_index, b.last_index);
            merged = true;
          }
        }
        if (!merged) {
          boxes.push_back(b);
          last_bg = boxes.size() - 1;
        }
      }
      if (sp.underline && sp.underline->a > 0) {
        underline_box(g.x, g.x + g.advance, line.baseline, line, scale, o, *sp.underline, boxes, false);
      }
    }
  }
}

// Applies each record piece by piece: it restyles rounded boxes already standing at that place, or
// adds a new one if there are none.
void range_decorations(float scale, std::span<const RangeDecoration> records, const TextLayout& l,
                       std::uint32_t text_len, Origin o, std::vector<DecorationBox>& boxes, const LineWindow& lines) {
  for (const RangeDecoration& d : records) {
    std::uint32_t start = std::min(d.start, text_len), end = std::min(d.end, text_len);
    if (!reaches(l, lines, start, end)) continue;
    for (const RangeRect& r : range_rects(l, start, end)) {
      if ((d.fill_flags & 1) || (d.border_flags & 1)) {
        auto [top, bottom] = padded(l, r, start, end, scale, o);
        float h = d.padding * scale;
        float x = o.x + r.x0 - h, width = (r.x1 - r.x0) + 2 * h;
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
          const auto& b = boxes[i];
          // Candidates are rounded boxes that lie within the piece's width, give or take 1.5
          // pixels, and overlap it vertically. Underlines and strikes have radius 0 and stay out.
          if (b.radius > 0 && b.x >= x - 1.5f && b.x + b.width <= x + width + 1.5f && b.y < bottom &&
              b.y + b.height > top) {
            candidates.push_back(i);
          }
        }
        bool starts = false, ends = false;
        for (std::size_t i : candidates) {
          if (boxes[i].has_border && std::fabs(boxes[i].x - x) <= 1.5f) starts = true;
          if (std::fabs(boxes[i].x + boxes[i].width - (x + width)) <= 1.5f) ends = true;
        }
        std::vector<std::size_t> taken;
        for (std::size_t i : candidates) {
          bool exact = std::fabs(boxes[i].x - x) <= 1.5f && std::fabs(boxes[i].width - width) <= 1.5f;
          // With `merge`, a row of boxes is taken as a whole if a bordered one starts at the left
          // edge and one ends at the right. For a piece 10 to 70, boxes 10 to 40 and 40 to 70 are
          // both restyled; without `merge` neither has the full width, so a new box is added.
          if ((d.merge && starts && ends) || exact) taken.push_back(i);
        }
        for (std::size_t i : taken) {
          // Fill and border are applied separately, so a record with only a border leaves the old
          // fill in place.
          if (d.fill_flags & 1) boxes[i].fill = d.fill;
          if (d.border_flags & 1) {
            boxes[i].has_border = 1;
            boxes[i].border_color = d.border_color;
            boxes[i].border_width = d.border_width * scale;
          }
        }
        if (taken.empty()) {
          DecorationBox b;
          b.has_border = d.border_flags & 1;
          b.border_color = d.border_color;
          b.border_width = d.border_width * scale;
          b.x = x;
          b.y = top;
          b.width = width;
          b.height = std::max(bottom - top, 0.0f);
          if (d.fill_flags & 1) b.fill = d.fill;
          b.radius = 4 * scale;
          b.last_index = d.end - 1;
          boxes.push_back(b);
        }
      }
      if (d.underline) {
        const Line& line = l.line(r.line);
        // Passing true lets a later record over the same stretch recolour the underline instead of
        // stacking a second one.
        underline_box(r.x0, r.x1, line.baseline, line, scale, o, d.underline_color, boxes, true);
      }
    }
  }
}

// Draws a rounded box per pill and line, and the pill's icon on the line that holds its lead box.
// Items that carry an object are skipped here and handled by `place_inline_objects`.
void inline_pill_boxes(float s, float k, const TextLayout& l, std::span<const InlineItem> items, Origin o,
                       const Color& default_pill, std::vector<DecorationBox>& boxes,
                       std::vector<InlineIconPlace>& icons, const LineWindow& lines) {
  // Rounded before scaling and again after: size 12 at scale 2 gives 11, then 22, where rounding
  // once would give 23. The minimums for padding and gap also apply before scaling, so they grow
  // with it.
  float icon_size = std::max(rnd(rnd(0.95f * s) * k), 1.0f);
  float padding = std::max(0.36f * s, 3.0f) * k;
  float gap = std::max(0.12f * s, 1.5f) * k;
  // A line draws the pills whose lead box it holds and those running on from an earlier
  // line; the latter are found by a sweep over the items by start, as the lines follow the
  // text, so a text with thousands of pills does not try each pill on each line. Items
  // that already come by start (a field's pills follow its text) are swept as they are.
  const auto starts_before = [&](std::uint32_t a, std::uint32_t b) { return items[a].start < items[b].start; };
  const bool in_order = std::is_sorted(items.begin(), items.end(),
                                       [](const InlineItem& a, const InlineItem& b) { return a.start < b.start; });
  std::vector<std::uint32_t> by_start;
  if (!in_order) {
    by_start.resize(items.size());
    std::iota(by_start.begin(), by_start.end(), 0u);
    std::stable_sort(by_start.begin(), by_start.end(), starts_before);
  }
  // Maps a position in the sweep to an item index. Its `k` is that position and hides the scale of
  // the same name.
  const auto nth = [&](std::size_t k) { return in_order ? static_cast<std::uint32_t>(k) : by_start[k]; };
  std::size_t next = 0;
  std::vector<std::uint32_t> open;  // begun before the line's start, still running there
  std::vector<std::uint32_t> here;  // the items the line may draw, in item order
  // The sweep may begin at any line: what runs on into it is what began before it. An item
  // ended by the line's start stays ended on every later line, so it is passed, not kept.
  for (std::size_t li = lines.first; li < std::min(lines.end, l.line_count()); ++li) {
    const Line& line = l.line(li);
    float line_end = line.indent + line.offset + line.advance;
    auto box_item = [&](std::uint32_t object, BoxEdge edge) -> std::optional<LineItem> {
      for (const LineItem it : line.items) {
        if (it.is_box && l.box(it.index).object == object && l.box(it.index).edge == edge) return it;
      }
      return std::nullopt;
    };
    for (; next < items.size() && items[nth(next)].start < line.text_start; ++next) {
      if (items[nth(next)].end > line.text_start) open.push_back(nth(next));
    }
    std::erase_if(open, [&](std::uint32_t i) { return items[i].end <= line.text_start; });
    here.assign(open.begin(), open.end());
    for (const LineItem& it : line.items) {
      // The bound check matters because these numbers index `items` below.
      if (it.is_box && l.box(it.index).edge == BoxEdge::leading && l.box(it.index).object < items.size()) {
        here.push_back(l.box(it.index).object);
      }
    }
    // `unique` drops only neighbouring duplicates, so the sort has to come first; it also makes
    // the boxes come out in item order.
    std::sort(here.begin(), here.end());
    here.erase(std::unique(here.begin(), here.end()), here.end());
    for (const std::uint32_t i : here) {
      const InlineItem& item = items[i];
      if (item.object) continue;
      const std::optional<LineItem> B = box_item(static_cast<std::uint32_t>(i), BoxEdge::leading);
      const std::optional<LineItem> E = box_item(static_cast<std::uint32_t>(i), BoxEdge::trailing);
      bool runs_on = item.start < line.text_start && item.end > line.text_start;
      if (!B && !runs_on) continue;
      float L = 1e30f, R = -1e30f, ascent = 0, descent = 0;
      bool any_run = false;
      for (const GlyphRun& g : line.runs) {
        if (g.text_end <= item.start || g.text_start >= item.end) continue;
        any_run = true;
        L = std::min(L, g.x);
        R = std::max(R, g.x + g.advance);
        ascent = std::max(ascent, l.run(g.run).ascent);
        descent = std::max(descent, std::fabs(l.run(g.run).descent));
      }
      // True when the trailing box stands directly at the right end of the pill's text on this
      // line.
      bool e_follows = E && any_run && std::fabs(E->x - R) < 1;
      float left, right;
      bool icon_at_end = false;
      if (B) {
        if (!any_run) {
          left = B->x + gap;
          right = E ? E->x + E->width - gap : line_end;
        } else if (std::fabs(B->x - R) < 1) {
          icon_at_end = true;
          left = L - padding;
          right = e_follows ? E->x + E->width - gap : B->x + B->width - gap;
        } else {
          // The larger value wins, so the pill does not stretch over a gap between lead box and
          // text. With the box at 10, 20 wide, and a gap of 1.5, text at 30 gives 11.5 both ways,
          // while text at 40 gives 21.5.
          left = std::max(L - (B->width - gap), B->x + gap);
          // No trailing box on this line means the pill goes on, so it is drawn to the line's end.
          right = e_follows ? E->x + E->width - gap : E ? R + padding : line_end;
        }
      } else {
        if (!any_run) continue;
        left = std::min(L, line.indent + line.offset);
        right = e_follows ? E->x + E->width - gap : E ? R + padding : line_end;
      }
      // No text gave a height, so proportions of the scaled font size stand in.
      if (ascent == 0) {
        ascent = 0.95f * s * k;
        descent = 0.25f * s * k;
      }
      float top = rnd(line.baseline + o.y - ascent - k), bottom = rnd(line.baseline + o.y + descent + k);
      DecorationBox b;
      b.x = rnd(left + o.x);
      b.width = rnd(std::max(right - left, 0.0f));
      b.y = top;
      b.height = bottom - top;
      b.fill = (item.flags & 1) ? item.color : default_pill;
      b.radius = std::min(b.height * 0.5f, 5 * k);
      boxes.push_back(b);
      if (B && item.icon) {
        float ix = icon_at_end ? rnd(b.x + b.width - padding - icon_size) : rnd(b.x + padding);
        icons.push_back({item.icon, ix, rnd((top + bottom - icon_size) * 0.5f), static_cast<std::uint32_t>(icon_size),
                         item.icon_params});
      }
    }
  }
}

// Gives each object a square place, centred vertically on its text. It takes no window and goes
// over all lines.
void place_inline_objects(float scale, const TextLayout& l, std::span<const InlineItem> items, Origin o,
                          std::vector<InlineObjectPlace>& places) {
  if (std::none_of(items.begin(), items.end(), [](const InlineItem& i) { return i.object.has_value(); })) return;
  for (std::size_t li = 0; li < l.line_count(); ++li) {
    const Line& line = l.line(li);
    for (const LineItem& it : line.items) {
      // An object sits in the room of its leading box; its trailing box only closes its text.
      if (!it.is_box || l.box(it.index).edge != BoxEdge::leading) continue;
      std::uint32_t index = l.box(it.index).object;
      if (index >= items.size() || !items[index].object) continue;
      const InlineItem& item = items[index];
      float T = std::max(rnd(item.size * scale), 1.0f);
      Extents e = run_extents(l, line, item.start, item.end);
      float ascent = e.ascent, descent = e.descent;
      if (ascent == 0) {
        ascent = 0.95f * T;
        descent = 0.25f * T;
      }
      // Half of descent minus ascent is the text's middle relative to the baseline, and half the
      // size leads up to the top edge. With baseline 50, ascent 12, descent 4 and size 20: 50 - 4
      // - 10 = 36, so the object spans 36 to 56 around the text's middle at 46.
      float y = rnd(line.baseline + o.y + (descent - ascent) * 0.5f - T * 0.5f);
      places.push_back({index, rnd(it.x + o.x), y, T});
    }
  }
}

}  // namespace kelp::text
