#pragma once
// An overlay made as an X11 window of its own: an override-redirect window
// with a 32-bit visual, typed as a notification, on an X11 connection that
// kelp opens itself from DISPLAY (XWayland on a Wayland desktop without the
// layer shell). kelp moves it, shapes its input and reads its pointer events.
// UI thread only.

#include <xcb/xcb.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "kelp/platform/display.h"
#include "kelp/platform/geometry.h"
#include "kelp/platform/x11/connection.h"
#include "kelp/windows/overlay/input_mode.h"
#include "kelp/windows/overlay/input_shape.h"
#include "kelp/windows/overlay/layer_watch.h"
#include "kelp/windows/overlay/placement.h"
#include "kelp/windows/overlay/pointer_events.h"

namespace kelp::windows::overlay::xwayland {

// Where the window goes and how big it is.
struct XPlacement {
  Size size;  // points
  Declared declared;
  DisplayChoice choice = Primary{};
  std::optional<PositionMode> mode;
};

struct XWaylandSpec {
  std::string name;
  std::string app_id;  // the process's application id; empty: none
  XPlacement placement;
  InputMode input = InputMode::PassThrough;  // resolved
  std::function<void()> waker;               // empty: none
};

// The X server's monitors, in its pixels.
std::vector<Monitor> monitors(const platform::x11::Connection& connection);

// The window's position and size on the server's monitors, or none without one.
std::optional<X11Geometry> geometry(const platform::x11::Connection& connection, const XPlacement& placement);

class XWaylandWindow {
  struct Key {};

 public:
  XWaylandWindow(Key, std::shared_ptr<platform::x11::Connection> connection);
  ~XWaylandWindow();
  XWaylandWindow(const XWaylandWindow&) = delete;
  XWaylandWindow& operator=(const XWaylandWindow&) = delete;

  static std::expected<std::unique_ptr<XWaylandWindow>, base::Error> create(const XWaylandSpec& spec);

  xcb_connection_t* xcb() const { return connection_->xcb(); }
  xcb_window_t xid() const { return window_; }
  float scale() const { return scale_; }
  std::uint16_t width() const { return width_; }
  std::uint16_t height() const { return height_; }
  // Where kelp put the window on the X server's screen (its pixels), and the
  // server's displays, in the same pixels.
  platform::PhysicalPosition position() const { return {x_, y_}; }
  const std::vector<platform::Display>& displays() const { return connection_->displays(); }
  InputMode input() const { return input_; }
  bool watched() const { return watch_ != nullptr; }

  void reconfigure(const XPlacement& placement);
  void set_input(InputMode mode);
  // Only in regions mode: the rectangles (points) that take pointer input.
  void set_input_rects(std::span<const PointRect> rects);
  // The pointer events read since the last pump.
  std::vector<OverlayInputEvent> pump();

 private:
  std::expected<void, base::Error> build(const XWaylandSpec& spec, xcb_visualid_t visual, X11Geometry g);
  void apply_shape(InputMode mode);

  std::shared_ptr<platform::x11::Connection> connection_;
  xcb_window_t window_ = XCB_NONE;
  xcb_colormap_t colormap_ = XCB_NONE;
  std::int32_t x_ = 0, y_ = 0;
  std::uint16_t width_ = 0, height_ = 0;
  float scale_ = 1;
  InputMode input_ = InputMode::PassThrough;
  InputShape shape_;
  std::unique_ptr<LayerWatch> watch_;
};

}  // namespace kelp::windows::overlay::xwayland
