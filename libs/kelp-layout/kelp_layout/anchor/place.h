#pragma once
// Anchored placement: a box placed against another element's rectangle instead of where
// the layout put it, flipped to the other side when it does not fit, kept 8 points
// inside the window, and the scale it inherits from its anchor's ancestors.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kelp_layout::anchor {

inline constexpr float kInset = 8;

enum Side : std::uint8_t { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
enum CrossAlign : std::uint8_t { kStart = 0, kCenter = 1, kEnd = 2 };

struct AnchorSpec {
  std::optional<std::string> key;  // absent: not anchored
  float gap = 0;
  std::uint8_t size_limit = 0;
  std::uint8_t keep_own_scale = 0;
  std::uint8_t snap = 0;
  std::uint8_t align = kStart;
  std::uint8_t side = kBottom;
};

// Corners in window points.
struct Rect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  float x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Top-left corner of a box of `w` x `h` placed against `anchor` in a window of
// `bounds_w` x `bounds_h`.
Point place(const AnchorSpec& spec, const Rect& anchor, float w, float h, float bounds_w, float bounds_h);

// The scale operations read a node list of any node record through
// `NodeAccess<Node>`, specialised beside each record (the runtime's flat node
// specialises it where it is defined): parent index, own key, anchor spec
// (null when not anchored), scale, whether the scale is animated, and the
// transform origin as fractions of the node's size.
template <class Node>
struct NodeAccess;

// A plain node record for callers without one of their own.
struct ScaleNode {
  std::optional<std::uint32_t> parent;
  std::optional<std::string> own_key;
  const AnchorSpec* anchor = nullptr;  // the node's anchor spec, if any
  float scale = 1;
  bool scale_animated = false;
  std::optional<Point> transform_origin;  // fractions of the node's size
};

template <>
struct NodeAccess<ScaleNode> {
  static std::optional<std::uint32_t> parent(const ScaleNode& n) { return n.parent; }
  static const std::optional<std::string>& own_key(const ScaleNode& n) { return n.own_key; }
  static const AnchorSpec* anchor(const ScaleNode& n) { return n.anchor; }
  static float scale(const ScaleNode& n) { return n.scale; }
  static bool scale_animated(const ScaleNode& n) { return n.scale_animated; }
  static std::optional<Point> transform_origin(const ScaleNode& n) { return n.transform_origin; }
};

// The maximum size (points) on the placement axis for an anchored box that fits on
// neither side of its anchor, or nothing when it fits on one of them.
std::optional<float> fit_limit(const AnchorSpec& spec, const Rect& anchor, float w, float h, float scale,
                               float bounds_w, float bounds_h);

}  // namespace kelp_layout::anchor

#include "kelp_layout/anchor/scale_chain.h"
