#pragma once
// What cursors need of the windowing library, and the cursor state of one
// window or overlay host.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/cursor.h"
#include "kelp/el/cursor_image.h"

namespace kelp::el::cursor {

// A custom cursor the OS holds; released when the last handle goes.
class OsCursor {
 public:
  virtual ~OsCursor() = default;
};
using CursorHandle = std::shared_ptr<const OsCursor>;

class CursorWindow {
 public:
  virtual ~CursorWindow() = default;
  virtual float scale_factor() const = 0;
  // A named OS cursor icon, by its CSS name ("default", "pointer", ...).
  virtual void set_cursor_icon(std::string_view name) = 0;
  virtual void set_custom_cursor(const CursorHandle& cursor) = 0;
};

class CursorLoop {
 public:
  virtual ~CursorLoop() = default;
  // Builds a custom cursor from straight RGBA pixels; a refusal carries the
  // library's own text.
  virtual std::expected<CursorHandle, std::string> create_custom_cursor(const pixels::RgbaImage& image, PixelPoint hotspot) = 0;
};

}  // namespace kelp::el::cursor

namespace kelp::el {

struct CursorState {
  // Creates the window's transparent cursor for `Hidden`.
  static CursorState create(cursor::CursorLoop& loop);

  cursor::CursorHandle transparent;
  std::optional<Cursor> applied;
  float scale = 0;  // the window's scale when the last image cursor was applied
};

}  // namespace kelp::el
