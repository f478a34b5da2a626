/*
 * Turns paths into coverage bytes, and strokes into paths that can be filled the same way. A fill
 * runs flatten, edges_of and render in that order: curves become lines, lines become directed
 * edges, and each pixel row sums the edges' crossings into a winding number. fill_glyph first
 * measures the path and moves it into y-down mask space, while fill_canvas takes the coordinates
 * as they are. stroke renders nothing: it emits overlapping polygons with one winding direction,
 * so its result needs the non-zero rule.
 */
#include "kelp/text/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelp::text::raster {
namespace {

using outline::Command;
using outline::Path;
using outline::Point;
using outline::Verb;

constexpr int sub_rows = 16;

// y0 is less than y1 whichever way the path ran; dir keeps that direction, 1 for growing y and -1
// for falling y.
struct Edge {
  double x0, y0, x1, y1;
  int dir;
};

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A subpath left open is joined back to its start at the next move or at the end of the path,
// since winding needs closed contours. Horizontal lines are dropped: they cross no sample row.
std::vector<Edge> edges_of(const Path& lines) {
  std::vector<Edge> edges;
  Point cur{}, start{};
  bool open = false;
  auto add = [&](Point a, Point b) {
    // A line with an end that is not finite has no place on any row; the crossings it
    // would give are NaN.
    if (a.y == b.y || !finite(a) || !finite(b)) return;
    if (a.y < b.y) edges.push_back({a.x, a.y, b.x, b.y, 1});
    else edges.push_back({b.x, b.y, a.x, a.y, -1});
  };
  for (const Command& c : lines) {
    if (c.verb == Verb::move) {
      if (open) add(cur, start);
      cur = start = c.p[0];
      open = true;
    } else if (c.verb == Verb::line) {
      add(cur, c.p[0]);
      cur = c.p[0];
    } else if (c.verb == Verb::close) {
      add(cur, start);
      cur = start;
      open = false;
    }
  }
  if (open) add(cur, start);
  return edges;
}

// With a = 1.25 and b = 3.5, pixel 1 gains 0.75/16, pixel 2 gains 1/16 and pixel 3 gains 0.5/16.
// The clamp must precede the casts, because converting a negative double such as -3.0 to an
// unsigned integer is undefined.
void add_span(std::vector<float>& cover, double a, double b, std::uint32_t width) {
  a = std::max(a, 0.0);
  b = std::min(b, static_cast<double>(width));
  if (!(b > a)) return;  // also a NaN end: nothing is covered
  const float w = 1.0f / sub_rows;
  auto ia = static_cast<std::uint32_t>(a), ib = static_cast<std::uint32_t>(b);
  if (ia == ib) {
    cover[ia] += static_cast<float>(b - a) * w;
    return;
  }
  cover[ia] += static_cast<float>(ia + 1 - a) * w;
  for (std::uint32_t x = ia + 1; x < ib && x < width; ++x) cover[x] += w;
  if (ib < width) cover[ib] += static_cast<float>(b - ib) * w;
}

void render(const std::vector<Edge>& edges, FillRule rule, std::uint32_t width, std::uint32_t height,
            std::vector<std::uint8_t>& out) {
  out.assign(std::size_t(width) * height, 0);
  if (edges.empty() || width == 0 || height == 0) return;
  std::vector<float> cover(width + 1);
  std::vector<std::pair<double, int>> xs;
  std::vector<const Edge*> active;
  for (std::uint32_t row = 0; row < height; ++row) {
    active.clear();
    for (const Edge& e : edges) {
      if (e.y1 > row && e.y0 < row + 1.0) active.push_back(&e);
    }
    if (active.empty()) continue;
    std::fill(cover.begin(), cover.end(), 0.0f);
    for (int s = 0; s < sub_rows; ++s) {
      double y = row + (s + 0.5) / sub_rows;
      xs.clear();
      for (const Edge* e : active) {
        // y0 counts and y1 does not, so a vertex where one edge ends and the next goes on in the
        // same vertical direction is crossed once, not twice.
        if (y < e->y0 || y >= e->y1) continue;
        double x = e->x0 + (y - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
        if (std::isnan(x)) continue;  // ends far apart enough to overflow the slope
        xs.emplace_back(x, e->dir);
      }
      if (xs.size() < 2) continue;
      std::sort(xs.begin(), xs.end());
      int winding = 0;
      for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        // The sum after crossing i holds up to crossing i + 1, hence the sort. Directions 1, 1,
        // -1, -1 give 1, 2, 1 over the three gaps: non-zero fills them all, even-odd leaves the
        // middle one empty.
        winding += xs[i].second;
        bool inside = rule == FillRule::nonzero ? winding != 0 : (winding & 1) != 0;
        if (inside) add_span(cover, xs[i].first, xs[i + 1].first, width);
      }
    }
    std::uint8_t* px = out.data() + std::size_t(row) * width;
    for (std::uint32_t x = 0; x < width; ++x) {
      // Half coverage gives 127.5, which lround takes to 128.
      float v = std::min(cover[x], 1.0f) * 255.0f;
      px[x] = static_cast<std::uint8_t>(std::lround(v));
    }
  }
}

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point mul(Point a, double k) { return {a.x * k, a.y * k}; }
double len(Point a) { return std::hypot(a.x, a.y); }

// The loop sums twice the signed area. A positive sum keeps the order of the points; a negative
// one emits pts[0] and then the rest backwards, which reverses the winding but not the shape.
void polygon(Path& out, const std::vector<Point>& pts) {
  if (pts.size() < 3) return;
  // Every piece is wound the same way so that the non-zero rule unites them.
  double area = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Point& a = pts[i];
    const Point& b = pts[(i + 1) % pts.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area == 0) return;
  out.push_back({Verb::move, {pts[0]}});
  if (area > 0) {
    for (std::size_t i = 1; i < pts.size(); ++i) out.push_back({Verb::line, {pts[i]}});
  } else {
    for (std::size_t i = pts.size() - 1; i >= 1; --i) out.push_back({Verb::line, {pts[i]}});
  }
  out.push_back({Verb::close, {}});
}

void disc(Path& out, Point c, double r) {
  if (!(r > 0) || !std::isfinite(r)) return;
  // Two sides per unit of radius, within limits: r = 3 gives 8 sides, r = 10 gives 20, and from r
  // = 32 on it stays at 64.
  const int n = static_cast<int>(std::clamp(std::ceil(r * 2), 8.0, 64.0));
  std::vector<Point> pts;
  for (int i = 0; i < n; ++i) {
    double a = 2 * std::numbers::pi * i / n;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  polygon(out, pts);
}

}  // namespace

Path flatten(const Path& path) {
  Path out;
  Point cur{};
  for (const Command& c : path) {
    switch (c.verb) {
      case Verb::move:
      case Verb::line:
        out.push_back(c);
        cur = c.p[0];
        break;
      case Verb::close:
        out.push_back(c);
        break;
      case Verb::quad:
        outline::flatten_quad(cur, c.p[0], c.p[1], 0, out);
        cur = c.p[1];
        break;
      case Verb::cubic:
        outline::flatten_cubic(cur, c.p[0], c.p[1], c.p[2], 0, out);
        cur = c.p[2];
        break;
    }
  }
  return out;
}

Mask fill_glyph(const Path& path, FillRule rule) {
  Mask m;
  Path lines = flatten(path);
  // The bounds start inverted, so a path without points leaves x0 > x1 and gets an empty mask.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Command& c : lines) {
    if (c.verb == Verb::close) continue;
    x0 = std::min(x0, c.p[0].x);
    x1 = std::max(x1, c.p[0].x);
    y0 = std::min(y0, c.p[0].y);
    y1 = std::max(y1, c.p[0].y);
  }
  if (x0 > x1 || y0 > y1) return m;
  // Bounds that are not finite, or too far out for a mask's place and size to be counted
  // in 32 bits, give no mask.
  constexpr double farthest = 1 << 29;
  if (!(x0 >= -farthest && x1 <= farthest && y0 >= -farthest && y1 <= farthest)) return m;
  // Rounding outwards keeps partly covered border pixels: x from 0.3 to 4.2 and y from -1.5 to 7.1
  // give left 0, top 8, width 5 and height 10.
  m.left = static_cast<std::int32_t>(std::floor(x0));
  m.top = static_cast<std::int32_t>(std::ceil(y1));
  auto right = static_cast<std::int32_t>(std::ceil(x1));
  auto bottom = static_cast<std::int32_t>(std::floor(y0));
  if (right <= m.left || m.top <= bottom) return m;
  m.width = static_cast<std::uint32_t>(right - m.left);
  m.height = static_cast<std::uint32_t>(m.top - bottom);
  // Into canvas space: x from the left edge, y down from the top edge.
  for (Command& c : lines) {
    // The flip negates every winding number, which changes the result of neither fill rule.
    for (auto& p : c.p) p = {p.x - m.left, m.top - p.y};
  }
  render(edges_of(lines), rule, m.width, m.height, m.pixels);
  return m;
}

// Parts of the path outside the canvas are cut off in render and add_span, yet crossings left of x
// = 0 still count towards the winding.
std::vector<std::uint8_t> fill_canvas(const Path& path, FillRule rule, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> out;
  render(edges_of(flatten(path)), rule, width, height, out);
  return out;
}

Path stroke(const Path& path, const StrokeStyle& st) {
  Path out;
  double h = st.width / 2;
  if (!(h > 0) || !std::isfinite(h)) return out;
  // Polylines of the flattened path, each with a closed flag.
  std::vector<std::pair<std::vector<Point>, bool>> polys;
  for (const Command& c : flatten(path)) {
    if (c.verb == Verb::move) {
      polys.push_back({{c.p[0]}, false});
    } else if (c.verb == Verb::line) {
      if (polys.empty()) polys.push_back({{Point{}}, false});
      auto& pts = polys.back().first;
      // Keeping neighbours more than 1e-9 apart lets the segment loop below divide by the length.
      if (len(sub(c.p[0], pts.back())) > 1e-9) pts.push_back(c.p[0]);
    } else if (c.verb == Verb::close && !polys.empty()) {
      polys.back().second = true;
      Point start = polys.back().first.front();
      polys.push_back({{start}, false});
    }
  }
  for (auto& [pts, closed] : polys) {
    // Repeating the first point makes the closing segment an ordinary one, so a closed triangle
    // has four points here.
    if (closed && pts.size() > 1 && len(sub(pts.front(), pts.back())) > 1e-9) pts.push_back(pts.front());
    if (pts.size() == 1) {
      // A zero-length subpath shows only its caps.
      if (st.cap == Cap::round) disc(out, pts[0], h);
      if (st.cap == Cap::square) polygon(out, {{pts[0].x - h, pts[0].y - h}, {pts[0].x + h, pts[0].y - h}, {pts[0].x + h, pts[0].y + h}, {pts[0].x - h, pts[0].y + h}});
      continue;
    }
    std::size_t n = pts.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      Point a = pts[i], b = pts[i + 1];
      Point d = sub(b, a);
      double l = len(d);
      Point u = mul(d, 1 / l);
      // The direction turned by a quarter and scaled to half the width: a segment from (0, 0) to
      // (10, 0) with h = 1 gives (0, 1), so its rectangle spans y from -1 to 1.
      Point nrm{-u.y * h, u.x * h};
      bool first = i == 0 && !closed, last = i + 2 == n && !closed;
      if (st.cap == Cap::square) {
        if (first) a = sub(a, mul(u, h));
        if (last) b = add(b, mul(u, h));
      }
      polygon(out, {add(a, nrm), add(b, nrm), sub(b, nrm), sub(a, nrm)});
      if (st.cap == Cap::round) {
        if (first) disc(out, a, h);
        if (last) disc(out, b, h);
      }
    }
    // Joins at inner vertices (and at the start of a closed polyline).
    for (std::size_t i = 1; i < n; ++i) {
      if (i == n - 1 && !closed) break;
      Point p = pts[i];
      // At the repeated last point of a closed polyline the next vertex is pts[1], as pts[0] is
      // the same corner.
      Point prev = pts[i - 1], next = i + 1 < n ? pts[i + 1] : pts[1];
      Point u0 = sub(p, prev), u1 = sub(next, p);
      double l0 = len(u0), l1 = len(u1);
      if (l0 == 0 || l1 == 0) continue;
      u0 = mul(u0, 1 / l0);
      u1 = mul(u1, 1 / l1);
      double cross = u0.x * u1.y - u0.y * u1.x;
      // Going straight on leaves no gap to fill. A reversal has a cross product near 0 too, but
      // its negative dot product lets it through.
      if (std::fabs(cross) < 1e-12 && u0.x * u1.x + u0.y * u1.y > 0) continue;
      if (st.join == Join::round) {
        disc(out, p, h);
        continue;
      }
      // The outer side of the turn.
      double side = cross > 0 ? -1 : 1;
      Point n0{-u0.y * h * side, u0.x * h * side}, n1{-u1.y * h * side, u1.x * h * side};
      Point a = add(p, n0), b = add(p, n1);
      polygon(out, {p, a, b});
      if (st.join == Join::miter) {
        double cos_theta = u0.x * u1.x + u0.y * u1.y;
        // A right angle gives 1.414, putting the tip at p + (h, -h) in the example above. The
        // floor of 1e-12 keeps the division finite on a reversal; past the limit just the bevel
        // triangle remains.
        double miter = 1 / std::sqrt(std::max((1 + cos_theta) / 2, 1e-12));  // 1 / sin(phi / 2)
        if (miter <= st.miter_limit) {
          Point mid = add(n0, n1);
          double ml = len(mid);
          if (ml > 0) {
            Point tip = add(p, mul(mid, h * miter / ml));
            polygon(out, {a, tip, b, p});
          }
        }
      }
    }
  }
  return out;
}

}  // namespace kelp::text::raster
