#pragma once
// Motion ids, value kinds and colours as lanes.

#include <cstdint>
#include <span>
#include <string>

namespace kelp_motion {

// The owner of animated values: a scene node or an element's stable id.
using NodeId = std::uint64_t;
// One animated property of a node: 0..11 the scene's own (below); the owner numbers any other.
using PropId = std::uint16_t;

inline constexpr std::size_t MAX_LANES = 16;

std::string debug_node(NodeId id);  // "NodeId(7)"
std::string debug_prop(PropId id);  // "PropId(3)"

namespace prop {
inline constexpr PropId Opacity = 0, Frame = 1, Offset = 2, Scale = 3, Rotation = 4, Blur = 5, Radius = 6,
                        Fill = 7, Mask = 8, Scroll = 9, Presence = 10, Travel = 11;
}  // namespace prop

// Decides a track's rest tolerance and what reduced motion does to it.
enum class ValueKind : std::uint8_t {
  Point = 0,
  Ratio = 1,
  Turn = 2,
  Fraction = 3,
  Blur = 4,
  Color = 5,
  Length = 6,
  Presence = 7,
  FreeLength = 8,
  Trim = 9,
};

// Largest distance from the goal at which a motion may end; `scale` is device pixels per point.
float tolerance(ValueKind kind, float scale);

// Four f32 components (red, green, blue, alpha).
struct Color {
  float r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;
};

namespace value {
// Premultiplied OKLab lanes (at least four) to an sRGB-encoded colour.
Color from_oklab(std::span<const float> lanes);
}  // namespace value

}  // namespace kelp_motion
