/*
 * Adds overlay behaviour to an X11 window that was created elsewhere, using a second connection
 * that this object owns. Attributes, input shape and pointer queries go straight to the server,
 * while the stacking order lives in a stack shared by the overlays of the thread. The window
 * itself is never created, mapped or destroyed here.
 */
#include "kelp/windows/overlay/x11_companion.h"

#include <xcb/shape.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace kelp::windows::overlay {

X11Companion::X11Companion(Key, xcb_connection_t* connection, xcb_window_t window, InputMode input)
    : connection_(connection), window_(window), input_(input) {}

// Leaves the shared stack while the connection is still open, then closes the connection.
X11Companion::~X11Companion() {
  stop();
  xcb_disconnect(connection_);
}

std::expected<std::unique_ptr<X11Companion>, base::Error> X11Companion::connect(xcb_window_t window,
                                                                               InputMode input) {
  // xcb_connect returns an object even on failure, so the error has to be queried and the failed
  // connection still has to be disconnected.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return std::unexpected(base::Error("could not connect to the X server"));
  }
  // This reply belongs to the connection's extension cache and must not be freed, unlike the
  // replies further down.
  const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
  if (shape == nullptr || shape->present == 0) {
    xcb_disconnect(c);
    return std::unexpected(base::Error("the X server has no Shape extension"));
  }
  return std::make_unique<X11Companion>(Key{}, c, window, input);
}

void X11Companion::mark_overlay() {
  const std::uint32_t override_redirect = 1;
  xcb_change_window_attributes(connection_, window_, XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
  // Each call waits for its reply. A failed request yields XCB_ATOM_NONE, and the window type is
  // then left unset instead of being written with a bad atom.
  const auto intern = [&](std::string_view name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  };
  const xcb_atom_t type = intern("_NET_WM_WINDOW_TYPE");
  const xcb_atom_t notification = intern("_NET_WM_WINDOW_TYPE_NOTIFICATION");
  if (type != XCB_ATOM_NONE && notification != XCB_ATOM_NONE) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, type, XCB_ATOM_ATOM, 32, 1, &notification);
  }
  // A round trip: the server has both before the platform maps the window.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// The window is entered in the stack before restacking, so that the new order already includes it.
void X11Companion::show(std::uint8_t level) {
  shown_ = true;
  OverlayStack& stack = thread_overlay_stack();
  stack.shown(window_, level);
  stack.restack(connection_);
}

void X11Companion::stop() {
  shown_ = false;
  thread_overlay_stack().removed(window_);
}

// Modes other than PassThrough and Whole send no shape here; set_input_rects supplies the
// rectangles. The flush is needed because xcb buffers requests.
void X11Companion::set_input(InputMode mode) {
  input_ = mode;
  shape_.forget();
  if (mode == InputMode::PassThrough) {
    shape_.set_empty(connection_, window_);
  } else if (mode == InputMode::Whole) {
    shape_.set_whole(connection_, window_);
  }
  xcb_flush(connection_);
}

void X11Companion::set_input_rects(std::span<const PointRect> rects, float scale) {
  // Flushes only if set_rects reports true, so a false result causes no write to the server.
  if (shape_.set_rects(connection_, window_, shape_rects(rects, scale))) xcb_flush(connection_);
}

std::optional<PointerPosition> X11Companion::pointer_position() const {
  // Asked on the window itself: the answer carries the root position of the window's screen.
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window_), nullptr);
  // A failed query gives the same empty result as a pointer on another screen.
  if (reply == nullptr) return std::nullopt;
  std::optional<PointerPosition> at;
  if (reply->same_screen != 0) at = PointerPosition{.x = static_cast<double>(reply->root_x), .y = static_cast<double>(reply->root_y)};
  std::free(reply);
  return at;
}

}  // namespace kelp::windows::overlay
