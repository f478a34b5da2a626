#pragma once
// Reading a real window back from its X server: the talvo main window among
// the root's children, one pixel of it or all of them, and a wait that polls
// a condition.

#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "kelp/pixels/image_decode.h"
#include "platform/linux/x11.h"

namespace talvo::main::testing {

// One pixel of a window as (red, green, blue).
struct Pixel {
  int r = 0, g = 0, b = 0;
  int luma() const { return (r * 3 + g * 6 + b) / 10; }
  bool operator==(const Pixel&) const = default;
};

// The mapped top-level window of the main window's size (1180 x 800 points,
// in pixels at the given device scale).
inline xcb_window_t find_main_window(xcb_connection_t* c, xcb_window_t root, int scale = 1) {
  const platform::ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const platform::ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    const platform::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (geometry && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && geometry->width == 1180 * scale &&
        geometry->height == 800 * scale) {
      return children[i];
    }
  }
  return XCB_NONE;
}

inline Pixel pixel(xcb_connection_t* c, xcb_window_t window, std::int16_t x, std::int16_t y) {
  const platform::ReplyPtr<xcb_get_image_reply_t> image(
      xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr));
  if (!image || xcb_get_image_data_length(image.get()) < 3) return {};
  const std::uint8_t* bgrx = xcb_get_image_data(image.get());
  return {bgrx[2], bgrx[1], bgrx[0]};
}

// Waits until `done` holds, reading again every 20 ms, for at most `limit`.
inline bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The main window's pixels (`scale` pixels a point) as an opaque RGBA image,
// read in bands of rows (one reply for the whole window would pass the
// server's request limit); empty when the window cannot be read.
inline kelp::pixels::RgbaImage window_image(xcb_connection_t* c, xcb_window_t window, int scale = 1) {
  constexpr int kBand = 64;
  const int width = 1180 * scale, height = 800 * scale;
  kelp::pixels::RgbaImage out{
      .width = static_cast<std::uint32_t>(width), .height = static_cast<std::uint32_t>(height), .pixels = {}};
  out.pixels.reserve(static_cast<std::size_t>(width) * height * 4);
  for (int top = 0; top < height; top += kBand) {
    const int rows = std::min(kBand, height - top);
    const platform::ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, static_cast<std::int16_t>(top),
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows), ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < width * rows * 4) return {};
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    for (int i = 0; i < width * rows; ++i) {
      out.pixels.insert(out.pixels.end(), {bgrx[i * 4 + 2], bgrx[i * 4 + 1], bgrx[i * 4], 255});
    }
  }
  return out;
}

// The window as it stays: two reads a moment apart that agree.
inline kelp::pixels::RgbaImage settled_image(xcb_connection_t* c, xcb_window_t window, int scale = 1) {
  kelp::pixels::RgbaImage last = window_image(c, window, scale);
  eventually([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    kelp::pixels::RgbaImage now = window_image(c, window, scale);
    const bool same = !now.pixels.empty() && now.pixels == last.pixels;
    last = std::move(now);
    return same;
  });
  return last;
}

}  // namespace talvo::main::testing
