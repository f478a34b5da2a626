#pragma once
// Where an overlay goes: the display it is on, its size and its position,
// from a declaration that says where it wants to be. One rule in three
// forms: an outer position for a platform window, anchors and margins for a
// layer surface (the compositor positions it), and absolute coordinates on
// an X server's monitors.
//
// Points are logical pixels; device pixels are points times the display's
// scale. Display rectangles hold their left and top edges, not their right
// and bottom ones.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "kelp/platform/display.h"

namespace kelp::windows::overlay {

enum class HEdge : std::uint8_t { Start = 0, Centre = 1, End = 2 };
enum class VEdge : std::uint8_t { Top = 0, Bottom = 1 };

// Edges and insets: the first inset applies to the vertical edge, the second
// to the horizontal one.
struct Anchored {
  HEdge h = HEdge::Centre;
  VEdge v = VEdge::Bottom;
  float inset1 = 0;
  float inset2 = 0;
};

// An offset from the display's top-left corner and a size, in points.
struct Frame {
  float x = 0, y = 0, width = 0, height = 0;
};

struct Fill {};

using PositionMode = std::variant<Anchored, Frame, Fill>;

struct Primary {};
struct UnderPointer {};
// One display as the platform identifies it.
struct OnDisplay {
  std::uint64_t identity = 0;
};
// A display named by a platform identifier.
struct ById {
  std::string id;
};

using DisplayChoice = std::variant<Primary, UnderPointer, OnDisplay, ById>;

// A display as the platform reports it, in device pixels in the desktop's
// global space.
struct Display {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
  double scale = 1;
  bool primary = false;
  std::uint64_t identity = 0;
  std::string id;  // the platform identifier `ById` names
  std::optional<std::uint32_t> crtc;  // X11: the RandR CRTC that drives it

  bool contains(double px, double py) const;
};

// The platform's report of a display, in the form placement reads.
Display display_of(const platform::Display& d);

struct PointerPosition {
  double x = 0, y = 0;  // device pixels, global space
};

// The default size and anchored placement of an overlay's declaration.
struct Declared {
  float width = 0, height = 0;
  Anchored anchored;
};

// The chosen display: one named by `OnDisplay` or `ById` first, then the one
// under the pointer, then the primary display, then the first; none when the
// platform reports no display.
std::optional<std::size_t> place(std::span<const Display> displays, const DisplayChoice& choice,
                                 std::optional<PointerPosition> pointer);

// The RandR output a `ById` identifier names in its output form (the output's
// decimal id); none for any other choice or identifier.
std::optional<std::uint32_t> named_output(const DisplayChoice& choice);

// An X11 choice by output, resolved through `crtc` (the output's CRTC) to the
// display that CRTC drives; the choice unchanged when it names no output or
// the output's CRTC drives none of `displays`.
DisplayChoice resolve_output(std::span<const Display> displays, const DisplayChoice& choice, std::optional<std::uint32_t> crtc);

// The display an overlay that follows the pointer moves to: the first one
// under the pointer, when it is not the one it is on (`current`: its identity).
std::optional<std::size_t> display_to_follow(std::span<const Display> displays, std::optional<std::uint64_t> current,
                                             PointerPosition pointer);

struct Size {
  float width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// The overlay's size on `display`: a frame's own size, the whole display for
// a fill, else the declared size; never below one point.
Size fitted_size(const Display& display, const Declared& declared, const std::optional<PositionMode>& mode);

struct WindowPosition {
  std::int32_t x = 0, y = 0;
  bool operator==(const WindowPosition&) const = default;
};

// The outer position of a platform window of `size` on `display`.
WindowPosition window_position(const Display& display, Size size, const Declared& declared,
                               const std::optional<PositionMode>& mode);

// What a layer surface asks of the compositor, in points. Anchor bits: top 1,
// bottom 2, left 4, right 8.
struct LayerPlacement {
  std::uint32_t width = 0, height = 0;
  std::uint32_t anchor = 0;
  std::int32_t margin_top = 0, margin_right = 0, margin_bottom = 0, margin_left = 0;
  bool operator==(const LayerPlacement&) const = default;
};

LayerPlacement layer_placement(Size size, const Declared& declared, const std::optional<PositionMode>& mode);

// An X server's monitor, in its own pixels.
struct Monitor {
  std::int32_t x = 0, y = 0;
  std::int32_t width = 0, height = 0;
  bool primary = false;
};

struct X11Geometry {
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 1, height = 1;
  bool operator==(const X11Geometry&) const = default;
};

// Position and size on the X server's monitors (`scale`: the server's); only
// `UnderPointer` looks at the pointer, any other choice takes the primary
// monitor, else the first; none without monitors.
std::optional<X11Geometry> x11_geometry(std::span<const Monitor> monitors, const DisplayChoice& choice,
                                        std::optional<PointerPosition> pointer, float scale, Size size,
                                        const Declared& declared, const std::optional<PositionMode>& mode);

}  // namespace kelp::windows::overlay
