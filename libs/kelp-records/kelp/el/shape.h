#pragma once
// Small vector drawings carried by an element's decoration: stroked polylines
// and filled polygons, each with its colour. A shape is a value; operations
// give new shapes.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "kelp/el/color.h"

namespace kelp::el {

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Stroke {
  std::vector<Point> points;
  Color color;
  float width = 0;     // full width of the line
  bool closed = false;  // a further segment joins the last point to the first
  bool round = false;   // round caps; butt caps otherwise
  bool operator==(const Stroke&) const = default;
};

// A simple polygon, implicitly closed.
struct Fill {
  std::vector<Point> points;
  Color color;
  bool operator==(const Fill&) const = default;
};

using ShapeItem = std::variant<Stroke, Fill>;

struct ViewBox {
  float width = 0, height = 0;
  bool operator==(const ViewBox&) const = default;
};

struct Shape {
  std::vector<ShapeItem> items;    // in drawing order
  std::optional<ViewBox> view_box;  // coordinates stretched over the element's box when present

  // Appends a stroke when `width` > 0 and there are at least two points;
  // otherwise the points are dropped and the shape is unchanged.
  [[nodiscard]] Shape stroke(std::vector<Point> points, bool closed, bool round, Color color, float width) &&;
  [[nodiscard]] Shape stroke(std::vector<Point> points, bool closed, bool round, Color color, float width) const&;

  // The part of the strokes' combined length between the fractions `start`
  // and `end`; fills fade in as the cut end approaches them.
  [[nodiscard]] Shape trim(float start, float end) const;

  bool operator==(const Shape&) const = default;
};

// Length of a stroke's polyline, with the closing segment when closed.
float stroke_length(const Stroke& stroke);

namespace shape {

struct Triangle {
  std::uint64_t a = 0, b = 0, c = 0;  // indices into the polygon's points
  // Bit 0: a–b is an outline edge, bit 1: b–c, bit 2: c–a.
  std::uint32_t edges = 0;
  bool operator==(const Triangle&) const = default;
};

// Ear-clipping triangulation of a simple polygon; triangles keep its orientation.
std::vector<Triangle> triangulate(const std::vector<Point>& points);

}  // namespace shape
}  // namespace kelp::el
