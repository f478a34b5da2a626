/*
 * Maps CSS cursor names to icons by a linear search of a small fixed table.
 */
#include "kelp/platform/cursor.h"

#include <array>
#include <utility>

namespace kelp::platform {

// The match is exact and case-sensitive, so "Pointer" gives none. A new icon needs a row here and
// the array's size raised.
std::optional<CursorIcon> cursor_icon(std::string_view css_name) {
  static constexpr std::array<std::pair<std::string_view, CursorIcon>, 10> names{{
      {"default", CursorIcon::Default},
      {"pointer", CursorIcon::Pointer},
      {"text", CursorIcon::Text},
      {"grab", CursorIcon::Grab},
      {"grabbing", CursorIcon::Grabbing},
      {"not-allowed", CursorIcon::NotAllowed},
      {"move", CursorIcon::Move},
      {"col-resize", CursorIcon::ColResize},
      {"row-resize", CursorIcon::RowResize},
      {"crosshair", CursorIcon::Crosshair},
  }};
  for (const auto& [name, icon] : names) {
    if (name == css_name) return icon;
  }
  return std::nullopt;
}

}  // namespace kelp::platform
