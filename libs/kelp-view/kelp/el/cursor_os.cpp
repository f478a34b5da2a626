/*
 * Builds a window's initial cursor state around a single transparent pixel, made once up front so
 * that hiding the pointer needs no conversion later.
 */
#include "kelp/el/cursor_os.h"

#include "base/fatal.h"

namespace kelp::el {

CursorState CursorState::create(cursor::CursorLoop& loop) {
  const pixels::RgbaImage clear{.width = 1, .height = 1, .pixels = {0, 0, 0, 0}};
  auto handle = loop.create_custom_cursor(clear, {0, 0});
  if (!handle) base::fatal("a 1x1 cursor image is valid");
  return CursorState{.transparent = std::move(*handle), .applied = std::nullopt, .scale = 0};
}

}  // namespace kelp::el
