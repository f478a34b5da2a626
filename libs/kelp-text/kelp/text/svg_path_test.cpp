// Path data that pushes the arc conversion out of float range still yields finite points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kelp/text/svg_path.h"

namespace kelp::text::svg_path {
namespace {

bool finite(const std::vector<PathElement>& els) {
  for (const PathElement& e : els)
    for (Pt p : e.p)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

TEST(SvgPathArcs, ExtremeArcsStayFiniteAndEndAtTheirTarget) {
  struct Case {
    std::string data;
    Pt end;
    Kind drawn;  // cubics, or the chord when the arc has no drawable form in float
  };
  const std::vector<Case> cases = {
      // Squaring the half-chord overflowed float and the centre became NaN.
      {"M1,1A3 1 1 1 0 1 1e23", {1, 1e23f}, Kind::cubic},
      {"M-3e38 0A1 1 0 0 1 3e38 0", {3e38f, 0}, Kind::cubic},
      // Radii as tiny as float allows against a large chord.
      {"M0 0A1e-45 1e-45 30 1 1 1e38 -1e38", {1e38f, -1e38f}, Kind::cubic},
      // A circle through both points reaches past the largest float.
      {"M0 0A1 1 0 0 1 3e38 3e38", {3e38f, 3e38f}, Kind::line},
      // Huge radii over a short chord: an arc flatter than float can tell from its chord.
      {"M0 0A3e38 3e38 0 0 1 1 0", {1, 0}, Kind::line},
      {"M0 0A3e38 1e-30 45 1 0 1 1", {1, 1}, Kind::line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const auto els = parse(c.data);
    ASSERT_GE(els.size(), 2u);
    EXPECT_TRUE(finite(els));
    const PathElement& last = els.back();
    EXPECT_EQ(last.kind, c.drawn);
    EXPECT_EQ(last.kind == Kind::line ? last.p[0] : last.p[2], c.end);
  }
  // The half circle of radius 3e38 about the origin passes through (0, -3e38) half way.
  const auto half = parse("M-3e38 0A1 1 0 0 1 3e38 0");
  ASSERT_EQ(half.size(), 3u);
  EXPECT_NEAR(half[1].p[2].x / 3e38, 0, 1e-6);
  EXPECT_NEAR(half[1].p[2].y / 3e38, -1, 1e-6);
}

TEST(SvgPathArcs, NonFiniteArgumentsDrawTheChord) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float rx, ry, rotation;
  };
  for (const Case c : {Case{inf, 1, 0}, Case{1, nan, 0}, Case{1, 1, inf}, Case{0, 5, 0}}) {
    std::vector<PathElement> out;
    arc_to(out, {0, 0}, false, true, c.rx, c.ry, c.rotation, {10, 0});
    ASSERT_EQ(out.size(), 1u) << c.rx << " " << c.ry << " " << c.rotation;
    EXPECT_EQ(out[0], (PathElement{Kind::line, {Pt{10, 0}}}));
  }
}

}  // namespace
}  // namespace kelp::text::svg_path
