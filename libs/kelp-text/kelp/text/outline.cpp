#include "kelp/text/outline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace kelp::text::outline {
namespace {

Point mid(Point a, Point b) { return {std::fma(b.x - a.x, 0.5, a.x), std::fma(b.y - a.y, 0.5, a.y)}; }

Command line_to(Point p) { return {Verb::line, {p, {}, {}}}; }

double coord(Point p, int axis) { return axis == 0 ? p.x : p.y; }

std::pair<Cubic, Cubic> split(const Cubic& c, double t) {
  auto lerp = [t](Point a, Point b) { return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; };
  Point ab = lerp(c[0], c[1]), bc = lerp(c[1], c[2]), cd = lerp(c[2], c[3]);
  Point abc = lerp(ab, bc), bcd = lerp(bc, cd), m = lerp(abc, bcd);
  return {Cubic{c[0], ab, abc, m}, Cubic{m, bcd, cd, c[3]}};
}

Point f32(Point p) { return {double(float(p.x)), double(float(p.y))}; }

// No mask kelp draws is larger than an atlas page (2048 px), and no outline it draws lies this far
// from its origin. A piece of curve whose control points all lie beyond this reach on one side is
// drawn as its chord: the piece and the chord together enclose only points beyond the reach, so
// the chord leaves the winding, and thus the coverage, of every point within it unchanged. Without
// this, a curve with control points far out (easy to write in path data) would be split to the
// full depth, into millions of lines, nearly all of them out of sight.
constexpr double reach = 65536;

bool beyond_reach(std::initializer_list<Point> hull) {
  auto all = [&](auto beyond) { return std::all_of(hull.begin(), hull.end(), beyond); };
  return all([](Point p) { return p.x > reach; }) || all([](Point p) { return p.x < -reach; }) ||
         all([](Point p) { return p.y > reach; }) || all([](Point p) { return p.y < -reach; });
}

// Halving a piece whose second differences are not finite (infinite or NaN points) can never make
// it flat; it is drawn as its chord at once.
bool splittable(std::initializer_list<double> second_differences) {
  return std::all_of(second_differences.begin(), second_differences.end(),
                     [](double d) { return std::isfinite(d); });
}

}  // namespace

void flatten_quad(Point p0, Point p1, Point p2, int depth, Path& out) {
  double dx = p0.x + p2.x - 2 * p1.x, dy = p0.y + p2.y - 2 * p1.y;
  constexpr double limit = 0.8 * 0.8;
  if (depth > 22 || (dx * dx <= limit && dy * dy <= limit) || !splittable({dx, dy}) ||
      beyond_reach({p0, p1, p2})) {
    out.push_back(line_to(p2));
    return;
  }
  Point m01 = mid(p0, p1), m12 = mid(p1, p2), m = mid(m01, m12);
  flatten_quad(p0, m01, m, depth + 1, out);
  flatten_quad(m, m12, p2, depth + 1, out);
}

void flatten_cubic(Point p0, Point p1, Point p2, Point p3, int depth, Path& out) {
  double d1x = p0.x + p2.x - 2 * p1.x, d1y = p0.y + p2.y - 2 * p1.y;
  double d2x = p1.x + p3.x - 2 * p2.x, d2y = p1.y + p3.y - 2 * p2.y;
  constexpr double limit = (0.8 / 3) * (0.8 / 3);
  if (depth > 22 ||
      (d1x * d1x <= limit && d1y * d1y <= limit && d2x * d2x <= limit && d2y * d2y <= limit) ||
      !splittable({d1x, d1y, d2x, d2y}) || beyond_reach({p0, p1, p2, p3})) {
    out.push_back(line_to(p3));
    return;
  }
  Point m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
  Point a = mid(m01, m12), b = mid(m12, m23), m = mid(a, b);
  flatten_cubic(p0, m01, a, m, depth + 1, out);
  flatten_cubic(m, b, m23, p3, depth + 1, out);
}

void reverse_contour(Point current, std::vector<Segment>& buffer, Path& out) {
  if (buffer.empty()) return;
  out.push_back({Verb::move, {current, {}, {}}});
  for (auto it = buffer.rbegin(); it != buffer.rend(); ++it) {
    const Command& c = it->command;
    switch (c.verb) {
      case Verb::quad:
        out.push_back({Verb::quad, {c.p[0], it->start, {}}});
        break;
      case Verb::cubic:
        out.push_back({Verb::cubic, {c.p[1], c.p[0], it->start}});
        break;
      default:
        out.push_back(line_to(it->start));
        break;
    }
  }
  buffer.clear();
}

std::vector<Cubic> split_at_turns(const Cubic& c, int axis) {
  double a = coord(c[0], axis), b = coord(c[1], axis), cc = coord(c[2], axis), d = coord(c[3], axis);
  double A = std::fma(3.0, b - cc, d - a);
  double B = a + cc - 2 * b;
  double C = a - b;
  std::vector<double> roots;
  if (A == 0) {
    if (B != 0) roots.push_back(C / (2 * B));
  } else {
    // A t^2 + 2 B t - C = 0
    double disc = std::fma(B, B, A * C);
    if (!(disc < 0) && !(B == 0 && disc == 0)) {
      double sq = std::sqrt(disc);
      double q = -(B + std::copysign(sq, B));
      if (q != 0) {
        roots.push_back(q / A);
        roots.push_back(-C / q);
      } else {
        roots.push_back(-B / A);
      }
    }
  }
  std::vector<double> kept;
  for (double t : roots) {
    if (std::isfinite(t) && t >= 1e-10 && t <= 0.9999999999) kept.push_back(t);
  }
  std::sort(kept.begin(), kept.end());
  std::vector<double> uniq;
  for (double t : kept) {
    if (uniq.empty() || t - uniq.back() >= 1e-12) uniq.push_back(t);
  }
  std::vector<Cubic> out;
  Cubic rest = c;
  double prev = 0;
  for (double t : uniq) {
    auto [first, second] = split(rest, (t - prev) / (1 - prev));
    out.push_back(first);
    rest = second;
    prev = t;
  }
  out.push_back(rest);
  return out;
}

Path reemit_single_precision(const Path& path) {
  Path out;
  Point current{};
  for (const Command& c : path) {
    switch (c.verb) {
      case Verb::move:
      case Verb::line:
        current = f32(c.p[0]);
        out.push_back({c.verb, {current, {}, {}}});
        break;
      case Verb::close:
        out.push_back(c);
        break;
      case Verb::quad: {
        Point e = f32(c.p[1]);
        flatten_quad(current, f32(c.p[0]), e, 0, out);
        current = e;
        break;
      }
      case Verb::cubic: {
        Point e = f32(c.p[2]);
        flatten_cubic(current, f32(c.p[0]), f32(c.p[1]), e, 0, out);
        current = e;
        break;
      }
    }
  }
  return out;
}

}  // namespace kelp::text::outline
