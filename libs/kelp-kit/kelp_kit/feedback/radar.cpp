#include "kelp_kit/feedback/radar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace kelp_kit::feedback::radar {
namespace {

// A curve in percent of the period: (x, level) points in ascending x.
using Curve = std::vector<std::pair<double, double>>;

constexpr std::array<double, 13> kAfterglow{1.0,   0.987, 0.934, 0.812, 0.599, 0.384, 0.238,
                                            0.143, 0.081, 0.041, 0.017, 0.004, 0.0};
constexpr double kAfterglowGain = 0.55;
constexpr double kSpacing = 4;  // percent of the period between afterglow points
constexpr double kFloor = 0.2;
constexpr double kRange = 0.8;
constexpr double kFlareEdge = 1.5;  // percent
constexpr double kStill = 0.22;     // of a turn

double round3(double v) { return std::floor(v * 1000 + 0.5) / 1000; }
double frac(double v) { return v - std::floor(v); }

Curve afterglow_curve() {
  Curve c;
  for (std::size_t i = 0; i < kAfterglow.size(); ++i) {
    c.emplace_back(kSpacing * static_cast<double>(i), round3(kAfterglowGain * kAfterglow[i]));
  }
  c.emplace_back(100, 0);
  return c;
}

// Linear between the points on either side of x; the first level at or
// before the first point, the last after the last.
double level_at(const Curve& c, double x) {
  if (x <= c.front().first) return c.front().second;
  for (std::size_t i = 1; i < c.size(); ++i) {
    if (x > c[i].first) continue;
    const auto [x0, y0] = c[i - 1];
    const auto [x1, y1] = c[i];
    const double span = x1 - x0 == 0 ? 1 : x1 - x0;
    return y0 + (x - x0) / span * (y1 - y0);
  }
  return c.back().second;
}

struct Cell {
  int column = 0, row = 0;
  double angle = 0;  // fraction of a turn clockwise from straight up
  int ring = 0;
};

std::vector<Cell> grid_cells() {
  std::vector<Cell> cells;
  for (int row = -2; row <= 2; ++row) {
    for (int column = -2; column <= 2; ++column) {
      const double angle = frac(std::atan2(column, -row) / (2 * std::numbers::pi));
      cells.push_back({.column = column, .row = row, .angle = angle, .ring = std::max(std::abs(column), std::abs(row))});
    }
  }
  return cells;
}

// The gaps, in turns, to the nearest other dot of the cell's ring behind it
// and ahead of it.
std::pair<double, double> ring_gaps(const std::vector<Cell>& cells, std::size_t i) {
  double back = 1, ahead = 1;
  for (std::size_t j = 0; j < cells.size(); ++j) {
    if (j == i || cells[j].ring != cells[i].ring) continue;
    back = std::min(back, frac(cells[i].angle - cells[j].angle));
    ahead = std::min(ahead, frac(cells[j].angle - cells[i].angle));
  }
  return {round3(back), round3(ahead)};
}

// Lit within half a gap of the sweep on either side, then down onto the
// afterglow, fading to nothing, and back up over the flare edge before the
// lit span returns.
Curve class_curve(const Curve& glow, double back, double ahead) {
  const double a = back * 100, b = ahead * 100;
  const double c = kFlareEdge + b / 2;
  const double e = 100 - a / 2 - kFlareEdge;
  Curve out{{0, 1}, {b / 2, 1}, {c, level_at(glow, c)}};
  for (const auto& p : glow) {
    if (p.first > c && p.first < e && p.first < 100) out.push_back(p);
  }
  out.insert(out.end(), {{e, 0}, {100 - a / 2, 1}, {100, 1}});
  return out;
}

float opacity_of(double level) { return static_cast<float>(round3(kFloor + kRange * level)); }

std::shared_ptr<const Keyframes> keyframes_of(const Curve& curve) {
  Keyframes k;
  k.reserve(curve.size());
  for (const auto& [x, level] : curve) k.push_back({static_cast<float>(round3(x) / 100), opacity_of(level)});
  return std::make_shared<const Keyframes>(std::move(k));
}

struct DotClass {
  std::pair<double, double> gaps;
  Curve curve;
  std::shared_ptr<const Keyframes> keyframes;
};

const DotClass& class_for(std::vector<DotClass>& classes, const Curve& glow, std::pair<double, double> gaps) {
  for (const DotClass& c : classes) {
    if (c.gaps == gaps) return c;
  }
  Curve curve = class_curve(glow, gaps.first, gaps.second);
  std::shared_ptr<const Keyframes> frames = keyframes_of(curve);
  return classes.emplace_back(DotClass{.gaps = gaps, .curve = std::move(curve), .keyframes = std::move(frames)});
}

RadarDot placed_dot(const Cell& cell) {
  return {.x = static_cast<float>(3 * cell.column + 7), .y = static_cast<float>(3 * cell.row + 7)};
}

std::vector<RadarDot> build_dots() {
  const Curve glow = afterglow_curve();
  const std::vector<Cell> cells = grid_cells();
  std::vector<DotClass> classes;
  classes.reserve(cells.size());  // references to a class stay valid while the table is built
  std::vector<RadarDot> dots;
  dots.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    RadarDot dot = placed_dot(cells[i]);
    double level = glow.front().second;
    if (cells[i].ring != 0) {
      const DotClass& c = class_for(classes, glow, ring_gaps(cells, i));
      dot.keyframes = c.keyframes;
      dot.phase = static_cast<float>(round3(cells[i].angle));
      level = level_at(c.curve, frac(kStill - cells[i].angle) * 100);
    }
    dot.start_opacity = dot.static_opacity = opacity_of(level);
    dots.push_back(std::move(dot));
  }
  return dots;
}

}  // namespace

const std::vector<RadarDot>& DOTS() {
  static const std::vector<RadarDot> dots = build_dots();
  return dots;
}

}  // namespace kelp_kit::feedback::radar
