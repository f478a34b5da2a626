#pragma once
// The mouse cursor an element asks for: a named OS cursor or an image.

#include <algorithm>
#include <cstdint>
#include <span>

#include "kelp/el/shape.h"

namespace kelp::el {

enum class CursorKind : std::uint8_t {
  Default = 0,
  Pointer = 1,
  Text = 2,
  Grab = 3,
  Grabbing = 4,
  NotAllowed = 5,
  Move = 6,
  ColResize = 7,
  RowResize = 8,
  Crosshair = 9,
  Hidden = 10,
  Image = 11,
};

struct Cursor {
  CursorKind kind = CursorKind::Default;
  // Image only: the encoded image, living for the whole run, and the hotspot
  // in points of the image.
  std::span<const std::uint8_t> bytes;
  Point hotspot;

  // Same kind, and for images the same hotspot and bytes (same or equal content).
  bool operator==(const Cursor& other) const {
    if (kind != other.kind) return false;
    if (kind != CursorKind::Image) return true;
    if (!(hotspot == other.hotspot) || bytes.size() != other.bytes.size()) return false;
    return bytes.data() == other.bytes.data() || std::equal(bytes.begin(), bytes.end(), other.bytes.begin());
  }
};

}  // namespace kelp::el
