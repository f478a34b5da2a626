#pragma once
// The input shape of an X11 overlay window: the rectangles that take pointer
// input, in the server's pixels. Everywhere else input passes through to the
// windows below.

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelp::windows::overlay {

// A rectangle in points: left, top, right, bottom.
struct PointRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct ShapeRect {
  std::int16_t x = 0, y = 0;
  std::uint16_t width = 0, height = 0;
  bool operator==(const ShapeRect&) const = default;
};

// Points to server pixels at `scale`: outward to whole pixels, clamped to the
// protocol's ranges; empty rectangles are dropped.
std::vector<ShapeRect> shape_rects(std::span<const PointRect> rects, float scale);

// Sets one of the window's shapes (input or bounding) to `rects`.
void send_shape_rects(xcb_connection_t* connection, xcb_window_t window, xcb_shape_kind_t kind,
                      const std::vector<ShapeRect>& rects);

// The shape last sent to one window, so an unchanged one is not sent again.
class InputShape {
 public:
  // Pointer input passes through the whole window.
  void set_empty(xcb_connection_t* connection, xcb_window_t window);
  // The whole window takes pointer input.
  void set_whole(xcb_connection_t* connection, xcb_window_t window);
  // Only `rects` take pointer input; answers whether a request was sent.
  bool set_rects(xcb_connection_t* connection, xcb_window_t window, const std::vector<ShapeRect>& rects);
  // The next rectangles are sent whatever they are.
  void forget() { applied_.reset(); }

 private:
  std::optional<std::vector<ShapeRect>> applied_;
};

}  // namespace kelp::windows::overlay
