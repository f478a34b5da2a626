#include "kelp/text/svg_path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace kelp::text::svg_path {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_separators(std::string_view d, std::size_t& i) {
  while (i < d.size() && is_space(d[i])) ++i;
  if (i < d.size() && d[i] == ',') ++i;
  while (i < d.size() && is_space(d[i])) ++i;
}

std::optional<bool> flag(std::string_view d, std::size_t& i) {
  std::size_t j = i;
  while (j < d.size() && is_space(d[j])) ++j;
  if (j >= d.size() || (d[j] != '0' && d[j] != '1')) return std::nullopt;
  bool v = d[j] == '1';
  i = j + 1;
  skip_separators(d, i);
  return v;
}

}  // namespace

std::optional<float> number(std::string_view d, std::size_t& cursor) {
  std::size_t i = cursor;
  while (i < d.size() && is_space(d[i])) ++i;
  std::size_t start = i;
  if (i < d.size() && (d[i] == '+' || d[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < d.size() && is_digit(d[i])) ++i, ++digits;
  if (i < d.size() && d[i] == '.') {
    ++i;
    while (i < d.size() && is_digit(d[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  // An exponent counts only when digits follow it.
  if (i < d.size() && (d[i] == 'e' || d[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < d.size() && (d[j] == '+' || d[j] == '-')) ++j;
    if (j < d.size() && is_digit(d[j])) {
      while (j < d.size() && is_digit(d[j])) ++j;
      i = j;
    }
  }
  std::string_view text = d.substr(start, i - start);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  float value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  (void)ptr;
  skip_separators(d, i);
  cursor = i;
  return value;
}

namespace {

// An arc in centre form, in double: the squares below overflow float for points as far
// apart as 1e23, and an overflowed square turns into NaN a few lines later.
struct CentreArc {
  double cx = 0, cy = 0;    // centre
  double rx = 0, ry = 0;    // radii, grown when the given ones cannot reach the end point
  double cos_phi = 1, sin_phi = 0;
  double start = 0;         // angle of `from` on the unit circle of the ellipse
  double sweep = 0;         // signed, at most one full turn
};

double angle_between(double ux, double uy, double vx, double vy) {
  const double dot = ux * vx + uy * vy;
  const double len = std::hypot(ux, uy) * std::hypot(vx, vy);
  const double a = std::acos(len == 0 ? 1 : std::clamp(dot / len, -1.0, 1.0));
  return (ux * vy - uy * vx) < 0 ? -a : a;
}

// Endpoint to centre form. The radius check uses the ratios x1/rx and y1/ry, never their
// products, so every intermediate stays finite for finite float inputs.
std::optional<CentreArc> centre_form(Pt from, Pt to, bool large_arc, bool sweep, double rx, double ry, double phi) {
  const double pi = std::numbers::pi;
  const double cs = std::cos(phi), sn = std::sin(phi);
  const double hx = (double{from.x} - to.x) / 2, hy = (double{from.y} - to.y) / 2;
  const double x1 = cs * hx + sn * hy;
  const double y1 = -sn * hx + cs * hy;
  if (x1 == 0 && y1 == 0) return std::nullopt;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  const double lambda = (x1 / rx) * (x1 / rx) + (y1 / ry) * (y1 / ry);
  double coef = 0;  // radii too small to reach: grown until they just do, centre at the midpoint
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  } else {
    coef = std::sqrt((1 - lambda) / lambda);
    if (large_arc == sweep) coef = -coef;
  }
  const double cxp = coef * rx * (y1 / ry);
  const double cyp = -coef * ry * (x1 / rx);
  const double ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  const double vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  double delta = angle_between(ux, uy, vx, vy);
  if (!sweep && delta > 0) delta -= 2 * pi;
  if (sweep && delta < 0) delta += 2 * pi;
  const CentreArc arc{
      .cx = cs * cxp - sn * cyp + (double{from.x} + to.x) / 2,
      .cy = sn * cxp + cs * cyp + (double{from.y} + to.y) / 2,
      .rx = rx,
      .ry = ry,
      .cos_phi = cs,
      .sin_phi = sn,
      .start = angle_between(1, 0, ux, uy),
      .sweep = delta,
  };
  const bool finite = std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.rx) &&
                      std::isfinite(arc.ry) && std::isfinite(arc.start) && std::isfinite(arc.sweep);
  if (!finite) return std::nullopt;
  return arc;
}

// A point of the ellipse in the path's coordinates, for a point (ex, ey) of its own frame.
struct DPoint {
  double x = 0, y = 0;
};

DPoint on_ellipse(const CentreArc& arc, double ex, double ey) {
  return {arc.cos_phi * ex - arc.sin_phi * ey + arc.cx, arc.sin_phi * ex + arc.cos_phi * ey + arc.cy};
}

DPoint at_angle(const CentreArc& arc, double a) { return on_ellipse(arc, arc.rx * std::cos(a), arc.ry * std::sin(a)); }

// A centre far beyond the end points (a radius of 1e38 over a chord of 1) leaves no
// precision for the arc: the centre form no longer leads back to the end points, and the
// arc, flat or far outside any drawing, is drawn as its chord.
bool reaches_ends(const CentreArc& arc, Pt from, Pt to) {
  const double chord = std::hypot(double{to.x} - from.x, double{to.y} - from.y);
  const auto off = [](DPoint p, Pt want) { return std::hypot(p.x - want.x, p.y - want.y); };
  const double tolerance = 1e-4 * chord;
  return off(at_angle(arc, arc.start), from) <= tolerance && off(at_angle(arc, arc.start + arc.sweep), to) <= tolerance;
}

// One cubic per quarter turn or part of one.
std::vector<PathElement> cubics(const CentreArc& arc) {
  const double quarter = std::numbers::pi / 2;
  const double ratio = std::fabs(arc.sweep) / quarter;  // at most 4
  const int n = std::fabs(ratio - 1) < 1e-7 ? 1 : std::max(1, static_cast<int>(std::ceil(ratio)));
  const double step = arc.sweep / n;
  // A quarter turn uses the least-radial-error constant rather than 4/3 tan(step / 4).
  const double least_error = 0.5519150495529175;
  const double k = std::fabs(std::fabs(step) - quarter) < 1e-7 ? std::copysign(least_error, step)
                                                                 : 4.0 / 3.0 * std::tan(step / 4);
  const auto point = [&](double ex, double ey) {
    const DPoint p = on_ellipse(arc, ex, ey);
    return Pt{static_cast<float>(p.x), static_cast<float>(p.y)};
  };
  std::vector<PathElement> out;
  double a = arc.start;
  for (int i = 0; i < n; ++i) {
    const double b = a + step;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    out.push_back({Kind::cubic,
                   {point(arc.rx * (ca - k * sa), arc.ry * (sa + k * ca)),
                    point(arc.rx * (cb + k * sb), arc.ry * (sb - k * cb)), point(arc.rx * cb, arc.ry * sb)}});
    a = b;
  }
  return out;
}

bool all_finite(const std::vector<PathElement>& els) {
  return std::ranges::all_of(els, [](const PathElement& e) {
    return std::ranges::all_of(e.p, [](Pt p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  });
}

}  // namespace

void arc_to(std::vector<PathElement>& out, Pt from, bool large_arc, bool sweep, float rx, float ry,
            float phi, Pt to) {
  const auto arc = centre_form(from, to, large_arc, sweep, rx, ry, phi);
  if (!arc) {
    // Points that coincide draw nothing; numbers too large or not finite draw the chord.
    if (!(from == to)) out.push_back({Kind::line, {to}});
    return;
  }
  auto segments = reaches_ends(*arc, from, to) ? cubics(*arc) : std::vector<PathElement>{};
  if (segments.empty() || !all_finite(segments)) {
    out.push_back({Kind::line, {to}});
    return;
  }
  // The last end point is the given one exactly, not its rounded recomputation.
  segments.back().p[2] = to;
  out.insert(out.end(), segments.begin(), segments.end());
}

std::vector<PathElement> parse(std::string_view d) {
  std::vector<PathElement> out;
  std::size_t i = 0;
  while (i < d.size() && is_space(d[i])) ++i;
  Pt cur{}, start{}, last_ctrl{};
  char cmd = 0;
  enum { other, cubic, quad } last = other;
  while (i < d.size()) {
    char c = d[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      if (cmd == 0 && c != 'M' && c != 'm') break;
      cmd = c;
      ++i;
      while (i < d.size() && is_space(d[i])) ++i;
    } else if (is_digit(c) || c == '+' || c == '-' || c == '.') {
      if (cmd == 0 || cmd == 'Z' || cmd == 'z') break;
      if (cmd == 'M') cmd = 'L';
      if (cmd == 'm') cmd = 'l';
    } else {
      break;
    }
    bool rel = cmd >= 'a' && cmd <= 'z';
    char up = static_cast<char>(rel ? cmd - 32 : cmd);
    auto num = [&]() { return number(d, i); };
    auto pt = [&](float x, float y) { return rel ? Pt{cur.x + x, cur.y + y} : Pt{x, y}; };
    bool ok = true;
    switch (up) {
      case 'M':
      case 'L':
      case 'T': {
        auto x = num();
        auto y = x ? num() : std::nullopt;
        if (!y) {
          ok = false;
          break;
        }
        Pt p = pt(*x, *y);
        if (up == 'M') {
          out.push_back({Kind::move, {p}});
          start = p;
          last = other;
        } else if (up == 'L') {
          out.push_back({Kind::line, {p}});
          last = other;
        } else {
          Pt ctrl = last == quad ? Pt{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
          out.push_back({Kind::quad, {ctrl, p}});
          last_ctrl = ctrl;
          last = quad;
        }
        cur = p;
        break;
      }
      case 'H':
      case 'V': {
        auto v = num();
        if (!v) {
          ok = false;
          break;
        }
        Pt p = cur;
        if (up == 'H') p.x = rel ? cur.x + *v : *v;
        else p.y = rel ? cur.y + *v : *v;
        out.push_back({Kind::line, {p}});
        cur = p;
        last = other;
        break;
      }
      case 'C':
      case 'S':
      case 'Q': {
        int count = up == 'C' ? 6 : 4;
        float v[6];
        for (int k = 0; k < count && ok; ++k) {
          auto n = num();
          if (!n) ok = false;
          else v[k] = *n;
        }
        if (!ok) break;
        if (up == 'C') {
          Pt c1 = pt(v[0], v[1]), c2 = pt(v[2], v[3]), e = pt(v[4], v[5]);
          out.push_back({Kind::cubic, {c1, c2, e}});
          last_ctrl = c2;
          cur = e;
          last = cubic;
        } else if (up == 'S') {
          Pt c1 = last == cubic ? Pt{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y} : cur;
          Pt c2 = pt(v[0], v[1]), e = pt(v[2], v[3]);
          out.push_back({Kind::cubic, {c1, c2, e}});
          last_ctrl = c2;
          cur = e;
          last = cubic;
        } else {
          Pt c1 = pt(v[0], v[1]), e = pt(v[2], v[3]);
          out.push_back({Kind::quad, {c1, e}});
          last_ctrl = c1;
          cur = e;
          last = quad;
        }
        break;
      }
      case 'A': {
        auto rx = num();
        auto ry = rx ? num() : std::nullopt;
        auto rot = ry ? num() : std::nullopt;
        auto large = rot ? flag(d, i) : std::nullopt;
        auto sweep = large ? flag(d, i) : std::nullopt;
        auto x = sweep ? num() : std::nullopt;
        auto y = x ? num() : std::nullopt;
        if (!y) {
          ok = false;
          break;
        }
        Pt p = pt(*x, *y);
        if (*rx == 0 || *ry == 0) {
          out.push_back({Kind::line, {p}});
        } else if (!(p == cur)) {
          arc_to(out, cur, *large, *sweep, *rx, *ry, *rot * std::numbers::pi_v<float> / 180.0f, p);
        }
        cur = p;
        last = other;
        break;
      }
      case 'Z':
        out.push_back({Kind::close, {}});
        cur = start;
        last = other;
        break;
      default:
        ok = false;
        break;
    }
    if (!ok) break;
  }
  return out;
}

}  // namespace kelp::text::svg_path
