/*
 * Converts text ranges into rounded rectangles and appends them to the instance list that is being
 * built. paint_selection sends its boxes through add_box, which looks back over recent instances
 * to widen an earlier band, continue it with a new one, or start at the edge of a coloured box
 * under the text. paint_marks appends plain bands and never looks back. Joining therefore depends
 * on what the caller has already put in the list and in which order.
 */
#include "kelp/selection/highlight.h"

#include <algorithm>
#include <cmath>

#include "kelp/text/decorations.h"

namespace kelp::selection {
namespace {

using draw::Instance;
using draw::Vec4;

// Limits how many recent instances a new box is compared with, so the cost per box does not grow
// with the list.
constexpr std::size_t kLookBack = 256;

// Rectangles are held as x, y, width and height, so z and w are sizes, not corners.
float right(const Vec4& r) { return r.x + r.z; }
float bottom(const Vec4& r) { return r.y + r.w; }
// Negative when the two boxes are vertically apart, which fails the overlap tests below.
float overlap(const Vec4& a, const Vec4& b) { return std::min(bottom(a), bottom(b)) - std::max(a.y, b.y); }
bool same_colour(const Vec4& a, const Vec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
// band writes 0 to params.y, so highlights made here pass this test and can be joined later.
bool is_rect(const Instance& in) { return in.params.y == 0.0f; }
// A NaN from the new rectangle leaves the old value.
float lo(float old, float v) { return std::isnan(v) ? old : std::min(old, v); }
float hi(float old, float v) { return std::isnan(v) ? old : std::max(old, v); }

// A line piece of the layout placed at (x, y) and scaled by the text scale.
Vec4 line_box(const text::RangeRect& r, float x, float y, const HighlightStyle& style) {
  const float s = style.text_scale;
  return {x + r.x0 * s, y + r.y0 * s, (r.x1 - r.x0) * s, (r.y1 - r.y0) * s};
}

Instance band(const Vec4& rect, float radius, const HighlightStyle& style) {
  Instance in;
  in.rect = rect;
  in.radii = {radius, radius, radius, radius};
  in.fill = style.colour;
  in.params = {0, 0, 0, 1};
  in.clip = style.clip;
  in.fade = style.fade;
  return in;
}

// The same highlight on the same line, close enough on the left to join.
std::optional<std::size_t> join_candidate(const std::vector<Instance>& out, std::size_t from, const Vec4& n, float radius,
                                          float reach, const HighlightStyle& style) {
  for (std::size_t i = out.size(); i-- > from;) {
    const Instance& p = out[i];
    if (!is_rect(p) || !same_colour(p.fill, style.colour) || !same_colour(p.clip, style.clip)) continue;
    if (p.radii.x != radius || p.radii.y != radius || p.radii.z != radius || p.radii.w != radius) continue;
    // The gap may be slightly negative, down to -1 pixel, so boxes that overlap through rounding
    // still join.
    const float gap = n.x - right(p.rect);
    // The overlap is measured against the lower of the two boxes: heights 20 and 16 need more than
    // 9.6 shared pixels, which keeps neighbouring lines apart.
    if (gap >= -1.0f && gap <= reach && overlap(p.rect, n) > 0.6f * std::min(p.rect.w, n.w)) return i;
  }
  return std::nullopt;
}

// Another visible colour under the start of the new rectangle (a link's box, say).
std::optional<std::size_t> cover_candidate(const std::vector<Instance>& out, std::size_t from, const Vec4& n,
                                           float reach, const HighlightStyle& style) {
  for (std::size_t i = out.size(); i-- > from;) {
    const Instance& q = out[i];
    if (!is_rect(q) || same_colour(q.fill, style.colour) || !(q.fill.w > 0)) continue;
    // The box must begin left of the text within reach, extend past its start and be at most 1.8
    // times as tall, so a large background panel does not qualify.
    if (q.rect.x < n.x && q.rect.x >= n.x - reach && right(q.rect) > n.x && q.rect.w <= 1.8f * n.w &&
        overlap(q.rect, n) > 0.6f * n.w) {
      return i;
    }
  }
  return std::nullopt;
}

// True when a visible rectangle of another colour was appended after the band; widening the band
// in place would then leave the new part beneath it in the list.
bool painted_over(const std::vector<Instance>& out, std::size_t after, const HighlightStyle& style) {
  return std::any_of(out.begin() + static_cast<std::ptrdiff_t>(after) + 1, out.end(), [&](const Instance& in) {
    return is_rect(in) && !same_colour(in.fill, style.colour) && in.fill.w > 0;
  });
}

void add_box(std::vector<Instance>& out, const Vec4& n, const HighlightStyle& style) {
  // Both lengths scale with the display and the text: at device scale 2 and text scale 1 the
  // radius is 4 pixels and the reach 80.
  const float radius = 2.0f * style.device_scale * style.text_scale;
  const float reach = 40.0f * style.device_scale * style.text_scale;
  const std::size_t from = out.size() > kLookBack ? out.size() - kLookBack : 0;
  if (const std::optional<std::size_t> j = join_candidate(out, from, n, radius, reach, style)) {
    if (!painted_over(out, *j, style)) {
      Vec4& p = out[*j].rect;
      // Both edges are worked out before p.y is written, since bottom(p) reads it.
      const float top = lo(p.y, n.y), low = hi(bottom(p), bottom(n));
      p.z = hi(p.x, n.x + n.z) - p.x;
      p.y = top;
      p.w = low - top;
      return;
    }
    const Vec4 p = out[*j].rect;
    // Starts at the old band's right edge to close the gap. With a band over 0 to 50 and a new box
    // over 60 to 100, the added band covers 50 to 100; the widening above would have made one band
    // over 0 to 100.
    const float x = lo(right(p), n.x);
    const float top = lo(p.y, n.y);
    out.push_back(band({x, top, n.x + n.z - x, hi(bottom(p), bottom(n)) - top}, radius, style));
    return;
  }
  if (const std::optional<std::size_t> c = cover_candidate(out, from, n, reach, style)) {
    const Vec4 q = out[*c].rect;
    const float top = std::min(q.y, n.y);
    // Begins at the coloured box's left edge and takes in its full height, so the padding before
    // the text is highlighted as well.
    out.push_back(band({q.x, top, n.x + n.z - q.x, std::max(bottom(q), bottom(n)) - top}, radius, style));
    return;
  }
  out.push_back(band(n, radius, style));
}

}  // namespace

void paint_selection(std::vector<Instance>& out, const text::ParaLayout& layout, std::uint32_t start,
                     std::uint32_t end, float x, float y, const HighlightStyle& style) {
  for (const text::RangeRect& r : text::range_rects(layout, start, end)) add_box(out, line_box(r, x, y, style), style);
}

void paint_marks(std::vector<Instance>& out, const text::ParaLayout& layout, std::uint32_t start, std::uint32_t end,
                 float x, float y, const HighlightStyle& style) {
  const float radius = 2.0f * style.device_scale * style.text_scale;
  for (const text::RangeRect& r : text::range_rects(layout, start, end)) {
    out.push_back(band(line_box(r, x, y, style), radius, style));
  }
}

}  // namespace kelp::selection
