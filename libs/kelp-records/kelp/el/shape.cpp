/*
 * Builds, measures and trims stroke drawings, and splits polygons into triangles. Trimming
 * measures the strokes first, then walks the items in drawing order with a running length, cutting
 * strokes and fading fills against it. Triangulation is independent of that: it works on a list of
 * point indices that shrinks as ears are clipped.
 */
#include "kelp/el/shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelp::el {
namespace {

float distance(Point a, Point b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

float clamp_unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

Point lerp(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// The part of `stroke` between lengths lo and hi measured from its start.
std::optional<Stroke> cut(const Stroke& stroke, float lo, float hi) {
  std::vector<Point> pts = stroke.points;
  // Repeating the first point turns the closing side into an ordinary segment, so the walk below
  // needs no special case for it.
  if (stroke.closed) pts.push_back(stroke.points.front());
  std::vector<Point> out;
  float d = 0.0f;
  bool started = false;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const float len = distance(pts[i], pts[i + 1]);
    const float seg_end = d + len;
    if (!started) {
      if (seg_end > lo) {
        // The segment holding lo supplies the first point. A zero-length segment takes t = 0 to
        // avoid dividing by zero.
        const float t = len > 0.0f ? clamp_unit((lo - d) / len) : 0.0f;
        out.push_back(lerp(pts[i], pts[i + 1], t));
        started = true;
      } else {
        d = seg_end;
        continue;
      }
    }
    // A segment ending exactly at hi takes the other branch with t = 1, which adds its end point
    // and stops, so no duplicate point follows.
    if (seg_end < hi) {
      out.push_back(pts[i + 1]);
    } else {
      const float t = len > 0.0f ? clamp_unit((hi - d) / len) : 0.0f;
      out.push_back(lerp(pts[i], pts[i + 1], t));
      break;
    }
    d = seg_end;
  }
  if (out.size() < 2) return std::nullopt;
  // A cut piece is always open, even when its source was closed; otherwise a chord would join the
  // two cut ends.
  return Stroke{std::move(out), stroke.color, stroke.width, false, stroke.round};
}

}  // namespace

float stroke_length(const Stroke& stroke) {
  const auto& p = stroke.points;
  if (p.size() < 2) return 0.0f;
  float total = 0.0f;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) total += distance(p[i], p[i + 1]);
  // With two points the closing side would only retrace the single segment, so it is not counted.
  if (stroke.closed && p.size() >= 3) total += distance(p.back(), p.front());
  return total;
}

Shape Shape::stroke(std::vector<Point> points, bool closed, bool round, Color color, float width) && {
  if (width > 0.0f && points.size() >= 2) items.emplace_back(Stroke{std::move(points), color, width, closed, round});
  return std::move(*this);
}

Shape Shape::stroke(std::vector<Point> points, bool closed, bool round, Color color, float width) const& {
  // The copy is a temporary, so this picks the rvalue overload and leaves the original untouched.
  return Shape(*this).stroke(std::move(points), closed, round, color, width);
}

Shape Shape::trim(float start, float end) const {
  // Clamping would let NaN through, so it is replaced first, by the value that trims nothing at
  // that end.
  start = std::isnan(start) ? 0.0f : clamp_unit(start);
  end = std::isnan(end) ? 1.0f : clamp_unit(end);
  if (start <= 0.0f && end >= 1.0f) return *this;

  float total = 0.0f;
  for (const auto& item : items) {
    if (const auto* s = std::get_if<Stroke>(&item)) total += stroke_length(*s);
  }
  const float s_len = start * total, e_len = end * total;

  Shape out;
  out.view_box = view_box;
  // Stroke length passed so far; fills do not advance it.
  float m = 0.0f;
  for (const auto& item : items) {
    if (const auto* fill = std::get_if<Fill>(&item)) {
      float u;
      if (total <= 0.0f) {
        u = end;
      } else if (m <= 0.0f) {
        u = 1.0f;
      } else {
        const float r = std::min(m, 8.0f);
        // A fill fades in over the last r units of stroke before it, at most 8. With m = 20 and
        // e_len = 16 this is (16 - 12) / 8 = 0.5, so an alpha of 0.8 becomes 0.4. The start
        // fraction has no effect on fills.
        u = clamp_unit((e_len - (m - r)) / r);
      }
      if (u > 0.0f) {
        Fill faded = *fill;
        faded.color.a *= u;
        out.items.emplace_back(std::move(faded));
      }
      continue;
    }
    const auto& stroke = std::get<Stroke>(item);
    const float t = m + stroke_length(stroke);
    const float lo = std::max(s_len, m), hi = std::min(e_len, t);
    // A stroke wholly within the range is copied as it is, which keeps its closed flag.
    if (s_len <= m && t <= e_len) {
      out.items.emplace_back(stroke);
    } else if (lo < hi) {
      if (auto part = cut(stroke, lo - m, hi - m)) out.items.emplace_back(std::move(*part));
    }
    m = t;
  }
  return out;
}

namespace shape {
namespace {

float cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

std::vector<Triangle> triangulate(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  std::vector<Triangle> out;
  if (n < 3) return out;
  out.reserve(n - 2);

  auto neighbours = [n](std::size_t i, std::size_t j) { return (i + 1) % n == j || (j + 1) % n == i; };
  auto emit = [&](std::size_t a, std::size_t b, std::size_t c) {
    // An edge is on the outline only if its ends are adjacent in the original polygon, not merely
    // in the shrunken list. Clipping vertex 0 of a quad emits (3, 0, 1) with edges 3: both sides
    // at 0 are outline, the diagonal is not.
    const std::uint32_t edges = (neighbours(a, b) ? 1u : 0u) | (neighbours(b, c) ? 2u : 0u) |
                                (neighbours(c, a) ? 4u : 0u);
    out.push_back({a, b, c, edges});
  };

  float area = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = p[i], b = p[(i + 1) % n];
    area += a.x * b.y - a.y * b.x;
  }
  // The sum is twice the signed area; zero is treated as clockwise.
  const bool ccw = area > 0.0f;

  std::vector<std::size_t> rest(n);
  for (std::size_t i = 0; i < n; ++i) rest[i] = i;
  std::size_t f = 0, misses = 0;
  while (rest.size() > 3) {
    const std::size_t l = rest.size();
    const std::size_t prev = rest[(f + l - 1) % l], cur = rest[f % l], next = rest[(f + 1) % l];
    const float cr = cross(p[prev], p[cur], p[next]);
    bool ear = ccw ? cr > 0.0f : cr < 0.0f;
    if (ear) {
      const Point a = p[prev], b = p[cur], c = p[next];
      for (std::size_t idx : rest) {
        if (idx == prev || idx == cur || idx == next) continue;
        const Point q = p[idx];
        const float e0 = (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y);
        const float e1 = (q.y - b.y) * (c.x - b.x) - (q.x - b.x) * (c.y - b.y);
        const float e2 = (q.y - c.y) * (a.x - c.x) - (q.x - c.x) * (a.y - c.y);
        // Points on the candidate's border count as inside and block the ear.
        const bool inside = ccw ? (e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) : (e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f);
        if (inside) {
          ear = false;
          break;
        }
      }
    }
    if (ear) {
      emit(prev, cur, next);
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(f % l));
      misses = 0;
      // After the erase the same index names the following vertex; the modulo wraps it when the
      // last entry went, as with l = 4 and f = 3 giving 0.
      f %= l - 1;
      continue;
    }
    // Collinear vertices are dropped only after a full lap without an ear, so proper ears are
    // clipped first.
    if (misses >= l && cr == 0.0f) {
      // A vertex on the line through its neighbours adds no area.
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(f % l));
      misses = 0;
      f %= l - 1;
      continue;
    }
    // Every removal resets misses and shortens the list, and this limit ends a run without
    // removals, so the loop terminates.
    if (++misses > 2 * l) {
      // No ear left (a self-intersecting outline): cover the rest with a fan.
      for (std::size_t g = 2; g < l; ++g) emit(rest[0], rest[g - 1], rest[g]);
      return out;
    }
    f = (f + 1) % l;
  }
  emit(rest[0], rest[1], rest[2]);
  return out;
}

}  // namespace shape
}  // namespace kelp::el
