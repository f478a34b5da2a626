#include "kelp/text/positions.h"

#include <algorithm>
#include <optional>

namespace kelp::text {

void visit_clusters(const ParaLayout& l, const Line& line, const std::function<void(const ClusterPlace&)>& visit) {
  for (const LineItem& item : line.items) {
    if (item.is_box) {
      for (std::uint32_t k = line.cluster_start; k < line.cluster_end; ++k) {
        const Cluster& c = l.cluster(k);
        if ((c.flags & ClusterFlag::box) && c.run == item.index) visit({k, item.x, item.width, false});
      }
      continue;
    }
    const GlyphRun& g = line.runs[item.index];
    bool rtl = (l.run(g.run).level & 1) != 0;
    float x = g.x;
    std::uint32_t count = g.cluster_end - g.cluster_start;
    for (std::uint32_t n = 0; n < count; ++n) {
      std::uint32_t k = rtl ? g.cluster_end - 1 - n : g.cluster_start + n;
      const Cluster& c = l.cluster(k);
      float w = c.advance + (line.justify_gap(k, c.flags) ? line.justify_extra : 0.0f);
      if (!(c.flags & ClusterFlag::newline)) visit({k, x, w, rtl});
      x += w;
    }
  }
}

namespace {

// The line holding a byte, else the last. The lines follow one another through the
// text, so the first whose end lies past the byte holds it.
std::uint32_t line_of(const ParaLayout& l, std::uint32_t at) {
  const std::size_t n = l.line_count();
  if (n == 0) return 0;
  const std::size_t i = l.first_line_not([&](const Line& line) { return line.text_end <= at; });
  return static_cast<std::uint32_t>(std::min(i, n - 1));
}

}  // namespace

CaretPosition caret_position(const ParaLayout& l, std::uint32_t at) {
  CaretPosition out;
  if (l.line_count() == 0) return out;
  out.line = line_of(l, at);
  const Line& line = l.line(out.line);
  std::optional<ClusterPlace> next, prev, inside;
  visit_clusters(l, line, [&](const ClusterPlace& p) {
    const Cluster& c = l.cluster(p.cluster);
    if (c.flags & ClusterFlag::box) return;
    if (c.start == at) next = p;
    if (c.end == at) prev = p;
    if (c.start < at && at < c.end) inside = p;
  });
  auto leading = [](const ClusterPlace& p) { return p.rtl ? p.x + p.width : p.x; };
  auto trailing = [](const ClusterPlace& p) { return p.rtl ? p.x : p.x + p.width; };
  if (inside) {
    out.x = leading(*inside);
  } else if (next) {
    // Between two clusters the caret stays with the one that runs in the paragraph's
    // direction: where text typed in that direction appears.
    out.x = prev && prev->rtl == line.rtl() ? trailing(*prev) : leading(*next);
  } else {
    // The end of the line's text (or the place of its line break): the paragraph's end
    // side, past any trailing white space.
    float left = line.indent + line.offset;
    out.x = line.rtl() ? left : left + line.full_advance;
  }
  return out;
}

std::uint32_t offset_at(const ParaLayout& l, std::uint32_t line_index, float x) {
  if (line_index >= l.line_count()) return static_cast<std::uint32_t>(l.text.size());
  const Line& line = l.line(line_index);
  std::optional<ClusterPlace> best;
  float best_distance = 0;
  visit_clusters(l, line, [&](const ClusterPlace& p) {
    if (l.cluster(p.cluster).flags & ClusterFlag::box) return;
    float d = x < p.x ? p.x - x : x > p.x + p.width ? x - (p.x + p.width) : 0.0f;
    if (!best || d < best_distance) {
      best = p;
      best_distance = d;
    }
  });
  if (!best) return line.text_start;
  const Cluster& c = l.cluster(best->cluster);
  bool left_half = x < best->x + best->width / 2;
  return left_half != best->rtl ? c.start : c.end;
}

}  // namespace kelp::text
