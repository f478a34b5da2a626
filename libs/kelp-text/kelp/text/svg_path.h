#pragma once
// SVG path data to path elements; arcs become cubic segments.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelp::text::svg_path {

struct Pt {
  float x = 0, y = 0;
  friend bool operator==(const Pt&, const Pt&) = default;
};

enum class Kind : std::uint32_t { move = 0, line = 1, cubic = 2, quad = 3, close = 4 };

struct PathElement {
  Kind kind = Kind::move;
  std::array<Pt, 3> p{};
  friend bool operator==(const PathElement&, const PathElement&) = default;
};

// Never fails: stops at the first thing it cannot read and keeps what it has.
std::vector<PathElement> parse(std::string_view data);

// One number at `cursor` and the separator after it; the cursor is kept when none starts.
std::optional<float> number(std::string_view data, std::size_t& cursor);

// Appends the cubics of an elliptical arc from `from` to `to` (rotation in radians), ending
// exactly at `to`; a straight line when the arc has no finite form (a zero, infinite or NaN
// radius or end point, or an ellipse too large for float coordinates).
void arc_to(std::vector<PathElement>& out, Pt from, bool large_arc, bool sweep, float rx, float ry,
            float rotation, Pt to);

}  // namespace kelp::text::svg_path
