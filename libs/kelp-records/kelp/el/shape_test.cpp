// Strokes, trimming to a fraction of the length, and ear-clipping triangulation.
#include "kelp/el/shape.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelp::el {
namespace {

const Color kInk{0.1f, 0.2f, 0.3f, 1.0f};

std::vector<Point> square(float side) { return {{0, 0}, {side, 0}, {side, side}, {0, side}}; }

TEST(Shape, StrokeNeedsWidthAndTwoPoints) {
  const Shape empty;
  EXPECT_TRUE(empty.stroke({{0, 0}, {1, 1}}, false, false, kInk, 0.0f).items.empty());
  EXPECT_TRUE(empty.stroke({{0, 0}, {1, 1}}, false, false, kInk, -1.0f).items.empty());
  EXPECT_TRUE(empty.stroke({{0, 0}}, false, false, kInk, 1.0f).items.empty());
  const Shape one = Shape{}.stroke({{0, 0}, {1, 1}}, true, true, kInk, 2.0f);
  ASSERT_EQ(one.items.size(), 1u);
  EXPECT_EQ(std::get<Stroke>(one.items[0]), (Stroke{{{0, 0}, {1, 1}}, kInk, 2.0f, true, true}));
}

TEST(Shape, StrokeLength) {
  EXPECT_EQ(stroke_length({{{0, 0}}, kInk, 1, true, false}), 0.0f);
  EXPECT_EQ(stroke_length({{{0, 0}, {3, 4}}, kInk, 1, true, false}), 5.0f);  // two points: one segment
  EXPECT_EQ(stroke_length({square(10), kInk, 1, true, false}), 40.0f);
  EXPECT_EQ(stroke_length({square(10), kInk, 1, false, false}), 30.0f);
}

TEST(Shape, TrimWholeOrNothing) {
  const Shape s = Shape{.view_box = ViewBox{24, 24}}.stroke(square(10), true, false, kInk, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(s.trim(0, 1), s);
  EXPECT_EQ(s.trim(nan, nan), s);
  EXPECT_EQ(s.trim(-3, 7), s);
  const Shape none = s.trim(0.5f, 0.5f);
  EXPECT_TRUE(none.items.empty());
  EXPECT_EQ(none.view_box, s.view_box);
}

TEST(Shape, TrimCutsStrokes) {
  const Shape closed = Shape{}.stroke(square(10), true, true, kInk, 2.0f);
  const Shape half = closed.trim(0, 0.5f);
  ASSERT_EQ(half.items.size(), 1u);
  EXPECT_EQ(std::get<Stroke>(half.items[0]), (Stroke{{{0, 0}, {10, 0}, {10, 10}}, kInk, 2.0f, false, true}));

  const Shape two = Shape{}.stroke({{0, 0}, {10, 0}}, false, false, kInk, 1).stroke({{0, 5}, {10, 5}}, false, false, kInk, 1);
  const Shape mid = two.trim(0.25f, 0.75f);
  ASSERT_EQ(mid.items.size(), 2u);
  EXPECT_EQ(std::get<Stroke>(mid.items[0]).points, (std::vector<Point>{{5, 0}, {10, 0}}));
  EXPECT_EQ(std::get<Stroke>(mid.items[1]).points, (std::vector<Point>{{0, 5}, {5, 5}}));
}

TEST(Shape, TrimFadesFills) {
  // 20 units of stroke (two strokes of 10), then a fill, then 20 more units.
  Shape s = Shape{}.stroke({{0, 0}, {10, 0}}, false, false, kInk, 1).stroke({{0, 1}, {10, 1}}, false, false, kInk, 1);
  s.items.emplace_back(Fill{square(2), Color{1, 0, 0, 0.8f}});
  s = std::move(s).stroke({{0, 2}, {20, 2}}, false, false, kInk, 1);
  struct Case {
    float end;   // fraction of the 40 units
    float alpha;  // of the fill; negative: absent
  };
  for (const Case& c : {Case{0.25f, -1}, Case{0.3f, -1}, Case{0.4f, 0.4f}, Case{0.5f, 0.8f}, Case{0.9f, 0.8f}}) {
    const Shape t = s.trim(0, c.end);
    const Fill* fill = nullptr;
    for (const auto& item : t.items) fill = fill ? fill : std::get_if<Fill>(&item);
    if (c.alpha < 0) {
      EXPECT_EQ(fill, nullptr) << c.end;
    } else {
      ASSERT_NE(fill, nullptr) << c.end;
      EXPECT_FLOAT_EQ(fill->color.a, c.alpha) << c.end;
    }
  }
  Shape first;
  first.items.emplace_back(Fill{square(2), Color{1, 0, 0, 0.8f}});
  const Shape lead = std::move(first).stroke({{0, 0}, {10, 0}}, false, false, kInk, 1);
  EXPECT_EQ(std::get<Fill>(lead.trim(0, 0.1f).items.at(0)).color.a, 0.8f);  // at m = 0: whole

  Shape fills_only;
  fills_only.items.emplace_back(Fill{square(2), Color{1, 0, 0, 0.8f}});
  EXPECT_FLOAT_EQ(std::get<Fill>(fills_only.trim(0, 0.5f).items.at(0)).color.a, 0.4f);
  EXPECT_TRUE(fills_only.trim(0, 0).items.empty());
}

TEST(Triangulate, Cases) {
  using shape::Triangle;
  struct Case {
    const char* name;
    std::vector<Point> points;
    std::vector<Triangle> want;
  };
  const std::vector<Case> cases = {
      {"too few", {{0, 0}, {1, 0}}, {}},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2, 7}}},
      {"ccw quad", square(1), {{3, 0, 1, 3}, {1, 2, 3, 3}}},
      {"cw quad", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {{3, 0, 1, 3}, {1, 2, 3, 3}}},
      // Collinear points: the middle ones are dropped until three remain.
      {"line", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {{2, 3, 4, 3}}},
      // A concave outline: vertex 3 lies inside the first two candidate ears
      // and is reflex itself, so the clipping starts at vertex 2.
      {"concave", {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, {{1, 2, 3, 3}, {3, 4, 0, 3}, {0, 1, 3, 1}}},
      // A bow tie (zero area, so read as clockwise) still has an ear at vertex 1.
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {{0, 1, 2, 3}, {0, 2, 3, 6}}},
      // A self-intersecting outline that runs out of ears after two: the four
      // remaining vertices become a fan from the first of them, 2.
      {"fan", {{2, 1}, {2, 0}, {0, 1}, {1, 0}, {1, 3}, {0, 2}}, {{5, 0, 1, 3}, {5, 1, 2, 2}, {2, 3, 4, 3}, {2, 4, 5, 2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape::triangulate(c.points), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kelp::el
