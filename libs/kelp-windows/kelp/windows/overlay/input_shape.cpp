/*
 * Turns rectangles in points into server pixels and sends them as a window's shape through the X
 * Shape extension. shape_rects does the conversion, and its result is what InputShape::set_rects
 * expects. The remembered list holds only rectangles sent by set_rects; the empty and whole shapes
 * clear it.
 */
#include "kelp/windows/overlay/input_shape.h"

#include <xcb/shape.h>

#include <algorithm>
#include <cmath>

namespace kelp::windows::overlay {
namespace {

std::int16_t to_i16(double v) { return static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)); }
std::uint16_t to_u16(double v) { return static_cast<std::uint16_t>(std::clamp(v, 0.0, 65535.0)); }

// Width and height are measured from the clamped origin, not from the scaled size. From 1 to 2 at
// scale 1.5, the edges 1.5 and 3 become 1 and 3, so the width is 2. An inverted rectangle gives a
// negative extent, which clamps to 0.
ShapeRect to_pixels(const PointRect& r, float scale) {
  const double s = scale;
  const std::int16_t x = to_i16(std::floor(r.x0 * s));
  const std::int16_t y = to_i16(std::floor(r.y0 * s));
  return {.x = x, .y = y, .width = to_u16(std::ceil(r.x1 * s) - x), .height = to_u16(std::ceil(r.y1 * s) - y)};
}

void send_rects(xcb_connection_t* c, xcb_window_t window, const std::vector<ShapeRect>& rects) {
  send_shape_rects(c, window, XCB_SHAPE_SK_INPUT, rects);
}

}  // namespace

void send_shape_rects(xcb_connection_t* c, xcb_window_t window, xcb_shape_kind_t kind,
                      const std::vector<ShapeRect>& rects) {
  std::vector<xcb_rectangle_t> list;
  list.reserve(rects.size());
  for (const auto& r : rects) list.push_back({.x = r.x, .y = r.y, .width = r.width, .height = r.height});
  xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                       static_cast<std::uint32_t>(list.size()), list.data());
}

std::vector<ShapeRect> shape_rects(std::span<const PointRect> rects, float scale) {
  std::vector<ShapeRect> out;
  for (const auto& r : rects) {
    const ShapeRect p = to_pixels(r, scale);
    if (p.width != 0 && p.height != 0) out.push_back(p);
  }
  return out;
}

void InputShape::set_empty(xcb_connection_t* c, xcb_window_t window) {
  // Without this, a later set_rects with the earlier list would compare equal and leave the window
  // empty.
  applied_.reset();
  send_rects(c, window, {});
}

void InputShape::set_whole(xcb_connection_t* c, xcb_window_t window) {
  applied_.reset();
  // A mask of None removes the input shape, which returns the window to its default region.
  xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, window, 0, 0, XCB_NONE);
}

bool InputShape::set_rects(xcb_connection_t* c, xcb_window_t window, const std::vector<ShapeRect>& rects) {
  // An unset applied_ equals no list, not even an empty one, so the first call sends.
  if (applied_ == rects) return false;
  send_rects(c, window, rects);
  applied_ = rects;
  return true;
}

}  // namespace kelp::windows::overlay
