#pragma once
// The mouse cursor an element asks for: a named OS cursor, none at all, or
// an image the application ships. `Cursor::apply_os` puts the cursor of the
// element under the pointer on a window, sending the OS only what changed.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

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

// The CSS name of the OS cursor icon of a named kind (Default to Crosshair);
// "default" for the others.
std::string_view cursor_name(CursorKind kind);

namespace cursor {
class CursorWindow;
}
struct CursorState;

struct Cursor {
  CursorKind kind = CursorKind::Default;
  // Image only: the encoded image (PNG or JPEG), living for the whole run,
  // and the hotspot in points of the image, which is authored at twice its
  // point size.
  std::span<const std::uint8_t> bytes;
  Point hotspot;

  // Same kind, and for images the same hotspot and bytes (same or equal content).
  bool operator==(const Cursor& other) const {
    if (kind != other.kind) return false;
    if (kind != CursorKind::Image) return true;
    if (!(hotspot == other.hotspot) || bytes.size() != other.bytes.size()) return false;
    return bytes.data() == other.bytes.data() || std::equal(bytes.begin(), bytes.end(), other.bytes.begin());
  }

  // Applies an element's cursor (or none) to `window`, whose state is
  // `state`; `over` tells whether the pointer is over the window. A named
  // cursor is sent only when its kind changes, an image only when its bytes,
  // hotspot or the window's scale change; an image not yet converted is
  // queued for the event loop's next idle step.
  static void apply_os(CursorState& state, const std::shared_ptr<cursor::CursorWindow>& window,
                       const std::optional<Cursor>& cursor, bool over);
};

}  // namespace kelp::el
