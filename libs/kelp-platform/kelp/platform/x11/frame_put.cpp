/*
 * Sends finished frames to a window as core image requests, through a graphics context created for
 * that window and owned by the object. `for_window` learns the depth from the server, since an
 * image must have the depth of the window it goes to. `put` then cuts the frame into bands that
 * fit the request limit.
 */
#include "kelp/platform/x11/frame_put.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "kelp/platform/x11/reply.h"

namespace kelp::platform::x11 {

std::optional<FramePut> FramePut::for_window(xcb_connection_t* connection, xcb_window_t window) {
  const Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return std::nullopt;
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, window, 0, nullptr);
  return FramePut(connection, window, geometry->depth, gc);
}

FramePut::FramePut(FramePut&& other) noexcept
    : connection_(other.connection_),
      window_(other.window_),
      depth_(other.depth_),
      gc_(std::exchange(other.gc_, XCB_NONE)) {}

FramePut::~FramePut() {
  if (gc_ != XCB_NONE && xcb_connection_has_error(connection_) == 0) xcb_free_gc(connection_, gc_);
}

std::uint32_t rows_per_band(std::uint32_t row_bytes, std::uint32_t max_request_words) {
  const std::uint64_t header = sizeof(xcb_put_image_request_t);
  // Counted in 64 bits, as the limit times four may not fit in 32. With 65535 words and rows of
  // 7680 bytes (1920 pixels), (262140 - 24) / 7680 gives 34 rows.
  const std::uint64_t room = std::uint64_t{max_request_words} * 4;
  if (row_bytes == 0 || room <= header) return 0;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>((room - header) / row_bytes, UINT32_MAX));
}

bool FramePut::put(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) const {
  return put(0, 0, width, height, pixels);
}

bool FramePut::put(std::int16_t x, std::int16_t top, std::uint32_t width, std::uint32_t height,
                   std::span<const std::uint8_t> pixels) const {
  const std::uint32_t row = width * 4;
  if (width == 0 || height == 0 || pixels.size() < std::size_t{row} * height) return false;
  if (xcb_connection_has_error(connection_) != 0) return false;
  // Requests past the core limit need the big-requests extension, which xcb
  // uses by itself when the server offers it.
  // A request longer than the limit would end the connection.
  const std::uint32_t band = rows_per_band(row, xcb_get_maximum_request_length(connection_));
  // A band of zero rows would also keep the loop below from ever advancing.
  if (band == 0) return false;
  for (std::uint32_t y = 0; y < height; y += band) {
    // The last band takes what is left: 1080 rows in bands of 34 make 31 full bands and one of 26.
    const std::uint32_t rows = std::min(band, height - y);
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), x, static_cast<std::int16_t>(top + static_cast<std::int32_t>(y)), 0,
                  depth_, row * rows,
                  pixels.data() + std::size_t{row} * y);
  }
  return xcb_flush(connection_) > 0;
}

}  // namespace kelp::platform::x11
