/*
 * Turns SVG path data into move, line, quad, cubic and close elements with absolute coordinates.
 * The parser takes a command letter, or repeats the last one, then reads its arguments through
 * helpers that share one cursor and advance it only on success. Arcs are converted to cubics on
 * the way. Parsing stops at the first thing it can't read, and the elements built up to there are
 * returned.
 */
#include "kelp/text/svg_path.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace kelp::text::svg_path {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes one comma at most. A second one stays under the cursor, where it is neither a number nor a
// command and so ends the parse.
void skip_separators(std::string_view d, std::size_t& i) {
  while (i < d.size() && is_space(d[i])) ++i;
  if (i < d.size() && d[i] == ',') ++i;
  while (i < d.size() && is_space(d[i])) ++i;
}

// An arc flag is a single character and may touch what follows: in "0110" the flags are 0 and 1,
// and the x after them is 10.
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

// Reads the longest numeric prefix, so "1.5.5" gives 1.5 and then .5, and "10-5" gives 10 and then
// -5. On failure the cursor stays where it was.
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
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" fail.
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
  // from_chars accepts a leading minus but not a plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  float value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  (void)ptr;
  skip_separators(d, i);
  cursor = i;
  return value;
}

// Converts the endpoint form of an arc to a centre, a start angle and a signed sweep, then emits
// one cubic for each piece of at most about a quarter turn. phi is in radians. Both radii must be
// non-zero because they are divided by; parse draws a line for the others. Coinciding endpoints
// add nothing.
void arc_to(std::vector<PathElement>& out, Pt from, bool large_arc, bool sweep, float rx, float ry,
            float phi, Pt to) {
  const float pi = std::numbers::pi_v<float>;
  float cs = std::cos(phi), sn = std::sin(phi);
  float hx = (from.x - to.x) / 2, hy = (from.y - to.y) / 2;
  float x1 = cs * hx + sn * hy;
  float y1 = -sn * hx + cs * hy;
  if (x1 == 0 && y1 == 0) return;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // Above 1, the ellipse is too small to reach both endpoints, and scaling by the root makes it
  // just fit. From (0,0) to (4,0) with radii 1, x1 is -2 and lambda 4, so both radii become 2.
  float lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    float s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  float rx2 = rx * rx, ry2 = ry * ry;
  float den = rx2 * y1 * y1 + ry2 * x1 * x1;
  // After that scaling the difference is near zero and rounding may take it below; the square root
  // would then be NaN.
  float num = std::max(0.0f, rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1);
  float coef = den == 0 ? 0 : std::sqrt(num / den);
  // Two ellipses of this size pass through both endpoints, one centre on each side of the chord;
  // the flags choose between them by this sign.
  if (large_arc == sweep) coef = -coef;
  float cxp = coef * (rx * y1 / ry);
  float cyp = coef * -(ry * x1 / rx);
  float cx = cs * cxp - sn * cyp + (from.x + to.x) / 2;
  float cy = sn * cxp + cs * cyp + (from.y + to.y) / 2;
  // Signed angle from u to v, between -pi and pi. The clamp keeps a rounded cosine inside the
  // domain of acos.
  auto angle = [](float ux, float uy, float vx, float vy) {
    float dot = ux * vx + uy * vy;
    float len = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    float c = len == 0 ? 1 : std::clamp(dot / len, -1.0f, 1.0f);
    float a = std::acos(c);
    return (ux * vy - uy * vx) < 0 ? -a : a;
  };
  float ux = (x1 - cxp) / rx, uy = (y1 - cyp) / ry;
  float vx = (-x1 - cxp) / rx, vy = (-y1 - cyp) / ry;
  float theta1 = angle(1, 0, ux, uy);
  float delta = angle(ux, uy, vx, vy);
  // The angle above is the short way round. Adding or removing a full turn makes its sign follow
  // the sweep flag: -90 degrees with sweep set becomes 270.
  if (!sweep && delta > 0) delta -= 2 * pi;
  if (sweep && delta < 0) delta += 2 * pi;
  float ratio = std::fabs(delta) / (pi / 2);
  // A sweep of 200 degrees has ratio 2.22 and is cut into three equal pieces.
  int n = std::fabs(ratio - 1) < 1e-7f ? 1 : std::max(1, static_cast<int>(std::ceil(ratio)));
  float step = delta / static_cast<float>(n);
  float k;
  // k is the length of a control arm relative to the radius, and it carries the sign of the step
  // so the arms point along the direction of travel. An exact quarter turn takes a constant
  // slightly below the 0.5523 of the general formula.
  if (step == pi / 2) {
    k = 0.5519150495529175f;
  } else if (step == -pi / 2) {
    k = -0.5519150495529175f;
  } else {
    k = 4.0f / 3.0f * std::tan(step / 4);
  }
  auto map = [&](float ex, float ey) {
    return Pt{cs * ex - sn * ey + cx, sn * ex + cs * ey + cy};
  };
  float a = theta1;
  for (int i = 0; i < n; ++i) {
    float b = a + step;
    float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // The control points lie on the tangents at the two ends of the piece; map then rotates them
    // by phi and moves them to the centre.
    Pt c1 = map(rx * (ca - k * sa), ry * (sa + k * ca));
    Pt c2 = map(rx * (cb + k * sb), ry * (sb - k * cb));
    Pt e = map(rx * cb, ry * sb);
    out.push_back({Kind::cubic, {c1, c2, e}});
    a = b;
  }
}

std::vector<PathElement> parse(std::string_view d) {
  std::vector<PathElement> out;
  std::size_t i = 0;
  while (i < d.size() && is_space(d[i])) ++i;
  // start is where a close returns to. last_ctrl has meaning only while last is cubic or quad.
  Pt cur{}, start{}, last_ctrl{};
  char cmd = 0;
  enum { other, cubic, quad } last = other;
  while (i < d.size()) {
    char c = d[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      // Path data must open with a move; otherwise the result is empty.
      if (cmd == 0 && c != 'M' && c != 'm') break;
      cmd = c;
      ++i;
      while (i < d.size() && is_space(d[i])) ++i;
    } else if (is_digit(c) || c == '+' || c == '-' || c == '.') {
      // A number in place of a letter repeats the previous command. A close takes no arguments, so
      // there is nothing to repeat after it.
      if (cmd == 0 || cmd == 'Z' || cmd == 'z') break;
      // Further pairs after a move are lines: "M0 0 10 0" is a move to (0,0) and a line to (10,0).
      if (cmd == 'M') cmd = 'L';
      if (cmd == 'm') cmd = 'l';
    } else {
      break;
    }
    bool rel = cmd >= 'a' && cmd <= 'z';
    char up = static_cast<char>(rel ? cmd - 32 : cmd);
    auto num = [&]() { return number(d, i); };
    // Relative points are measured from cur, so a command must resolve all its points before it
    // changes cur.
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
          // The control point is the previous one mirrored through the current point: with cur
          // (10,0) and last_ctrl (5,5) it is (15,-5). After anything but a quad it falls back to
          // cur.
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
        // This leaves the switch before anything is appended, so an incomplete command adds no
        // element; the check after the switch then ends the loop.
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
        // The flags can't go through number, which would take "01" as one value.
        auto large = rot ? flag(d, i) : std::nullopt;
        auto sweep = large ? flag(d, i) : std::nullopt;
        auto x = sweep ? num() : std::nullopt;
        auto y = x ? num() : std::nullopt;
        if (!y) {
          ok = false;
          break;
        }
        Pt p = pt(*x, *y);
        // A zero radius makes the arc a straight line, and an arc that ends where it began draws
        // nothing.
        if (*rx == 0 || *ry == 0) {
          out.push_back({Kind::line, {p}});
        } else if (!(p == cur)) {
          std::size_t before = out.size();
          arc_to(out, cur, *large, *sweep, *rx, *ry, *rot * std::numbers::pi_v<float> / 180.0f, p);
          // The trigonometry may miss the endpoint by a rounding error, so the last cubic is
          // pinned to the point the next command starts from.
          if (out.size() > before) out.back().p[2] = p;
        }
        cur = p;
        last = other;
        break;
      }
      case 'Z':
        out.push_back({Kind::close, {}});
        // A relative command after a close is measured from the start of the subpath.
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
