#pragma once
// A frame put into an X11 window by the X server's own image request, at the
// window's depth. A software GPU presents by writing every window as 24 bits
// deep, which the server refuses for a window with an alpha channel (32 bits
// deep): such a window shows nothing unless its frames come this way.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>

namespace kelp::platform::x11 {

class FramePut {
 public:
  // For `window` on `connection`, which must outlive the result; none when the
  // server does not know the window.
  static std::optional<FramePut> for_window(xcb_connection_t* connection, xcb_window_t window);
  FramePut(FramePut&& other) noexcept;
  FramePut& operator=(FramePut&&) = delete;
  FramePut(const FramePut&) = delete;
  FramePut& operator=(const FramePut&) = delete;
  ~FramePut();

  std::uint8_t depth() const { return depth_; }

  // Puts `height` rows of `width` pixels of four bytes each (blue, green, red,
  // alpha: the order a little-endian server reads 32-bit pixels in), packed in
  // `pixels`, at the window's top-left corner, in bands the server's request
  // limit allows, and flushes. False when the pixels do not fill the rows, a
  // row is longer than a request may be, or the connection has failed.
  bool put(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels) const;
  // The same with the rows' top-left corner at (x, y) of the window.
  bool put(std::int16_t x, std::int16_t y, std::uint32_t width, std::uint32_t height,
           std::span<const std::uint8_t> pixels) const;

 private:
  FramePut(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth, xcb_gcontext_t gc)
      : connection_(connection), window_(window), depth_(depth), gc_(gc) {}

  xcb_connection_t* connection_;
  xcb_window_t window_;
  std::uint8_t depth_;
  xcb_gcontext_t gc_;
};

// How many rows of `row_bytes` one image request carries under a limit of
// `max_request_words` four-byte words (the request's header included); 0 when
// not even one does.
std::uint32_t rows_per_band(std::uint32_t row_bytes, std::uint32_t max_request_words);

}  // namespace kelp::platform::x11
