#pragma once
// One connection to the X server, shared by the event loop and its windows
// (a window keeps it open while it lives): the screen, atoms, keyboard,
// extensions, the display list and the windows by id. UI thread only.

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "kelp/platform/cursor.h"
#include "kelp/platform/display.h"
#include "kelp/platform/x11/atoms.h"
#include "kelp/platform/x11/keyboard.h"

namespace kelp::platform::x11 {

class X11Window;

class Connection {
  struct Key {};

 public:
  Connection(Key, xcb_connection_t* xcb, int screen_number);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects to the display named by DISPLAY.
  static std::expected<std::shared_ptr<Connection>, base::Error> open();

  xcb_connection_t* xcb() const { return xcb_; }
  const xcb_screen_t& screen() const { return *screen_; }
  xcb_window_t root() const { return screen_->root; }
  const Atoms& atoms() const { return *atoms_; }
  Keyboard& keyboard() { return *keyboard_; }

  bool has_shape() const { return has_shape_; }
  std::optional<std::uint8_t> randr_first_event() const { return randr_first_event_; }
  // A 32-bit TrueColor visual (for windows with an alpha channel), if any.
  std::optional<xcb_visualid_t> argb_visual() const { return argb_visual_; }

  // The scale factor of the X resources' Xft.dpi; read again with `reload_scale`.
  double scale() const { return scale_; }
  // True when the scale changed.
  bool reload_scale();

  const std::vector<Display>& displays() const { return displays_; }
  void reload_displays();

  // Whether the window manager announces `atom` in _NET_SUPPORTED.
  bool wm_supports(xcb_atom_t atom) const;
  // The X server's current time as last seen in an event.
  xcb_timestamp_t time() const { return time_; }
  void set_time(xcb_timestamp_t time) { time_ = time; }

  // The cursor of a named icon (XCB_NONE for the default: the parent's cursor).
  xcb_cursor_t cursor(CursorIcon icon);
  // A cursor from straight RGBA pixels through the Render extension.
  std::expected<xcb_cursor_t, std::string> create_cursor(std::uint32_t width, std::uint32_t height,
                                                          const std::vector<std::uint8_t>& rgba, std::uint32_t hot_x,
                                                          std::uint32_t hot_y);

  // The windows of this connection by id; windows add and remove themselves.
  std::map<xcb_window_t, X11Window*>& windows() { return windows_; }
  X11Window* window(xcb_window_t id) const;

  // Windows that asked for a redraw since the loop last delivered them, in order.
  std::vector<xcb_window_t>& redraws() { return redraws_; }
  void request_redraw(xcb_window_t window);

 private:
  void query_extensions();

  xcb_connection_t* xcb_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  std::unique_ptr<Atoms> atoms_;
  std::unique_ptr<Keyboard> keyboard_;
  bool has_shape_ = false;
  std::optional<std::uint8_t> randr_first_event_;
  std::optional<xcb_visualid_t> argb_visual_;
  std::optional<std::uint32_t> argb_format_;  // the Render picture format ARGB32
  double scale_ = 1.0;
  std::vector<Display> displays_;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  std::map<CursorIcon, xcb_cursor_t> cursors_;
  xcb_font_t cursor_font_ = XCB_NONE;
  std::map<xcb_window_t, X11Window*> windows_;
  std::vector<xcb_window_t> redraws_;
};

// A property of `window` as bytes (at most `max_words` 32-bit units); none
// when absent or of another type (`type` XCB_ATOM_ANY accepts any).
std::optional<std::string> read_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                         xcb_atom_t type, std::uint32_t max_words = 65536);
// A property of 32-bit values (atoms, cardinals).
std::vector<std::uint32_t> read_words(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type);

}  // namespace kelp::platform::x11
