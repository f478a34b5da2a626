#pragma once
// Pointer cursors as the windowing layer shows them: the named icons that
// elements declare (by their CSS names) and custom images made on the loop.

#include <optional>
#include <string_view>

#include "kelp/el/cursor_os.h"

namespace kelp::platform {

enum class CursorIcon : std::uint8_t {
  Default, Pointer, Text, Grab, Grabbing, NotAllowed, Move, ColResize, RowResize, Crosshair,
};

// The icon of a CSS cursor name ("default", "pointer", "col-resize", ...);
// none for a name the layer does not know.
std::optional<CursorIcon> cursor_icon(std::string_view css_name);

}  // namespace kelp::platform
