#pragma once
// Outline edits of glyph rasterisation: flattening curves, reversing contours and
// splitting cubics where they turn.

#include <array>
#include <cstdint>
#include <vector>

namespace kelp::text::outline {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class Verb : std::uint8_t { move = 0, line = 1, quad = 2, cubic = 3, close = 4 };

struct Command {
  Verb verb = Verb::move;
  std::array<Point, 3> p{};
  friend bool operator==(const Command&, const Command&) = default;
};

using Path = std::vector<Command>;

struct Segment {
  Point start;
  Command command;
};

using Cubic = std::array<Point, 4>;

// Curves become line-to commands by halving until flat (second differences within 0.8 px) or 23
// halvings deep. A piece far out of any drawable reach, or with points that are not finite, is
// drawn as its chord without further halving, which bounds the lines a curve can give.
void flatten_quad(Point p0, Point p1, Point p2, int depth, Path& out);
void flatten_cubic(Point p0, Point p1, Point p2, Point p3, int depth, Path& out);
// Writes the buffered contour backwards, starting at `current`, and empties the buffer.
void reverse_contour(Point current, std::vector<Segment>& buffer, Path& out);
// Pieces of a cubic split wherever its coordinate on `axis` (0 x, 1 y) turns.
std::vector<Cubic> split_at_turns(const Cubic& c, int axis);

// Every point rounded to f32; curves flattened into lines.
Path reemit_single_precision(const Path& path);

}  // namespace kelp::text::outline
