// Reading a layout: each line, cluster and run is found in the segment that holds it and
// moved to the layout's numbering and place.
#include <algorithm>

#include "kelp/text/para.h"

namespace kelp::text {
namespace {

// The segment this thread read last: readers mostly go on in order, in one layout. It is
// only a guess, checked before it is used, so a layout read on several threads (or one
// made where another was) finds its segments all the same.
thread_local std::size_t segment_read_last = 0;

}  // namespace

template <class Base, class Count>
std::size_t ParaLayout::segment_of(std::size_t i, Base base, Count count) const {
  const auto holds = [&](std::size_t s) {
    return s < segments_.size() && base(segments_[s]) <= i && i < base(segments_[s]) + count(segments_[s]);
  };
  std::size_t& hint = segment_read_last;
  if (holds(hint)) return hint;
  if (holds(hint + 1)) return ++hint;
  // The last segment starting at or before i; segments holding none of the items share
  // their start with the one after them.
  auto it = std::upper_bound(segments_.begin(), segments_.end(), i,
                             [&](std::size_t v, const Segment& s) { return v < base(s); });
  std::size_t s = static_cast<std::size_t>(it - segments_.begin()) - 1;
  while (s > 0 && count(segments_[s]) == 0) --s;
  hint = s;
  return s;
}

namespace {

std::size_t lines_in(const Segment& s) { return s.lines ? s.lines->lines.size() : 0; }
std::size_t clusters_in(const Segment& s) { return s.shaped ? s.shaped->clusters.size() : 0; }
std::size_t runs_in(const Segment& s) { return s.shaped ? s.shaped->runs.size() : 0; }

}  // namespace

std::size_t ParaLayout::line_count() const {
  return segments_.empty() ? 0 : segments_.back().line + lines_in(segments_.back());
}

std::size_t ParaLayout::cluster_count() const {
  return segments_.empty() ? 0 : segments_.back().at.cluster + clusters_in(segments_.back());
}

std::size_t ParaLayout::run_count() const {
  return segments_.empty() ? 0 : segments_.back().at.run + runs_in(segments_.back());
}

Line ParaLayout::line(std::size_t i) const {
  const Segment& s = segments_[segment_of(
      i, [](const Segment& g) { return g.line; }, lines_in)];
  const BrokenLine& held = s.lines->lines[i - s.line];
  Line out;
  static_cast<LineHead&>(out) = held;
  out.text_start += s.at.text;
  out.text_end += s.at.text;
  out.cluster_start += s.at.cluster;
  out.cluster_end += s.at.cluster;
  out.content_end += s.at.cluster;
  out.top += s.y;
  out.baseline += s.y;
  out.bottom += s.y;
  // A line broken against no width takes the layout's.
  if (out.max_advance >= unbounded) out.max_advance = width;
  out.runs = PlacedList<GlyphRun>(held.runs, s.at);
  out.items = PlacedList<LineItem>(held.items, s.at);
  return out;
}

std::optional<Line> ParaLayout::last_line() const {
  const std::size_t n = line_count();
  if (n == 0) return std::nullopt;
  return line(n - 1);
}

Cluster ParaLayout::cluster(std::size_t k) const {
  const Segment& s = segments_[segment_of(
      k, [](const Segment& g) { return g.at.cluster; }, clusters_in)];
  Cluster c = s.shaped->clusters[k - s.at.cluster];
  c.start += s.at.text;
  c.end += s.at.text;
  c.run += (c.flags & ClusterFlag::box) ? s.at.box : s.at.run;
  return c;
}

ShapedRun ParaLayout::run(std::size_t r) const {
  const Segment& s = segments_[segment_of(
      r, [](const Segment& g) { return g.at.run; }, runs_in)];
  ShapedRun out = s.shaped->runs[r - s.at.run];
  out.cluster_start += s.at.cluster;
  out.cluster_end += s.at.cluster;
  if (out.font.style != 0) {
    out.font.style = static_cast<std::uint16_t>(out.font.style - s.shaped->brush_base + s.brush_base);
  }
  return out;
}

std::uint32_t ParaLayout::line_under(float y) const {
  const std::size_t n = line_count();
  if (n == 0) return 0;
  // Lines stand one under the other: their bottoms never decrease.
  const std::size_t below = first_line_not([&](const Line& l) { return !(y < l.bottom); });
  return static_cast<std::uint32_t>(std::min(below, n - 1));
}

ShapedBlock& ParaLayout::whole_shaped() {
  if (segments_.empty()) segments_.emplace_back();
  return segments_.front().shaped.make_mut();
}

}  // namespace kelp::text
