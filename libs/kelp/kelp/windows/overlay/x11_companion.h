#pragma once
// What an overlay made as a windowing-library window on an X11 desktop needs
// beyond that window: its input shape and its place among the other overlays'
// windows, on an X11 connection of its own. UI thread only.

#include <xcb/xcb.h>

#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "base/error.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/input_shape.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/overlay/stacking.h"

namespace kelp::windows::overlay {

class X11Companion {
  struct Key {};

 public:
  X11Companion(Key, xcb_connection_t* connection, xcb_window_t window, InputMode input);
  ~X11Companion();
  X11Companion(const X11Companion&) = delete;
  X11Companion& operator=(const X11Companion&) = delete;

  // Connects to DISPLAY; fails without the Shape extension. Nothing is shown yet.
  static std::expected<std::unique_ptr<X11Companion>, base::Error> connect(xcb_window_t window, InputMode input);

  xcb_connection_t* xcb() const { return connection_; }
  xcb_window_t window() const { return window_; }
  InputMode input() const { return input_; }
  bool shown() const { return shown_; }

  // Marks the (still unmapped) window as an overlay: override-redirect, so no
  // window manager frames or moves it, and typed as a notification.
  void mark_overlay();
  // Shown at `level` (0 to 2): raised above the overlays of its level and below.
  void show(std::uint8_t level);
  // Hidden or dropped: it leaves the overlays' stack.
  void stop();
  void set_input(InputMode mode);
  // Regions mode: the rectangles (points, at the window's `scale`) that take input.
  void set_input_rects(std::span<const PointRect> rects, float scale);
  // The pointer's position on the desktop (server pixels); none when it is on another screen.
  std::optional<PointerPosition> pointer_position() const;

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_;
  InputMode input_;
  bool shown_ = false;
  InputShape shape_;
};

}  // namespace kelp::windows::overlay
