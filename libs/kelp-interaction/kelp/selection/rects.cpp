/*
 * Turns selected byte ranges into rectangles on screen. For each range, place_range maps the
 * offsets into the text as displayed, asks the text layout for rectangles and moves them into the
 * node's box; the results are appended to one vector in the order of the ranges.
 */
#include "kelp/selection/rects.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/rect_box.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/text/decorations.h"

namespace kelp::selection {
namespace {

// A source offset in the displayed text of a shortened text, whose bytes
// [a, b) show as a three-byte ellipsis.
std::uint64_t shown_start(std::uint64_t s, std::uint64_t a, std::uint64_t b) {
  // With [4, 10) cut, a start at 7 moves to 4, before the ellipsis, and one at 12 becomes 12 - 6 +
  // 3 = 9.
  if (s <= a) return s;
  return s < b ? a : s - (b - a) + 3;
}
// An end inside the cut lands after the ellipsis, so a range reaching into the hidden bytes covers
// it whole: with [4, 10) cut, an end at 7 gives 7 and one at 12 gives 9.
std::uint64_t shown_end(std::uint64_t e, std::uint64_t a, std::uint64_t b) {
  if (e <= a) return e;
  return e < b ? a + 3 : e - b + a + 3;
}

// A painted rectangle with neither width nor height is passed over for the committed one.
el::Rect drawn(const input::HitView& v, std::uint32_t i) {
  if (v.painted != nullptr && i < v.painted->visual.size()) {
    const el::Rect& r = v.painted->visual[i];
    if (r.width > 0 || r.height > 0) return r;
  }
  return commit::box_of(v.nodes[i].rect);
}

}  // namespace

void place_range(const commit::FlatNode& n, el::Rect box, float k, std::uint64_t start, std::uint64_t end,
                 std::vector<el::Rect>& out) {
  if (!n.text || !n.text_layout) return;
  const std::uint64_t len = n.text->text.size();
  const std::uint64_t e = std::min(end, len);
  // An empty or reversed range, or one starting past the text, adds nothing.
  if (start >= e) return;
  std::uint64_t ds = start, de = e;
  if (const std::optional<commit::TextCut>& cut = n.text_fit()) {
    ds = shown_start(start, cut->start, cut->end);
    de = shown_end(e, cut->start, cut->end);
  }
  float left = box.x + n.insets.left;
  const float right = box.x + box.width - n.insets.right;
  const float top = box.y + n.insets.top;
  const el::TextBody& body = *n.text;
  // Here the layout has its lines at the start though the body asks for another alignment, so the
  // shift is made by hand. Between 10 and 110, a width of 40 starts at 40 when centred and at 70
  // at the end.
  if (commit::text_layout::alignment_mode(body) == text::LineAlign::Start && body.align != el::TextAlign::start) {
    const float width = std::ceil(n.text_layout->width) / k;
    left = body.align == el::TextAlign::centre ? left + (right - left - width) * 0.5f : right - width;
  }
  for (const text::RangeRect& r :
       text::range_rects(*n.text_layout, static_cast<std::uint32_t>(ds), static_cast<std::uint32_t>(de))) {
    // Layout coordinates are k times those of the box, hence the divisions.
    out.push_back({.x = left + r.x0 / k, .y = top + r.y0 / k, .width = (r.x1 - r.x0) / k, .height = (r.y1 - r.y0) / k});
  }
}

void range_rects(const input::HitView& v, std::uint32_t i, std::uint64_t start, std::uint64_t end,
                 std::vector<el::Rect>& out) {
  place_range(input::hit::node_at(v, i), drawn(v, i), v.scale, start, end, out);
}

std::vector<el::Rect> selection_rects(const input::HitView& v, const window_state::SelectionState& s) {
  std::vector<el::Rect> out;
  for (const SelectedRange& r : selected_ranges({v, s})) range_rects(v, r.node, r.start, r.end, out);
  return out;
}

}  // namespace kelp::selection
