/*
 * Asks the X server where the pointer is and converts the answer into points inside a window. The
 * constructor opens the connection and finds the root window that position later queries. A null
 * connection_ marks a failed setup, and position tests it before using root_.
 */
#include "kelp/windows/drag_observer.h"

#include <cstdlib>
#include <variant>

namespace kelp::windows {

DragObserver::DragObserver() {
  int screen_number = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen_number);
  // xcb_connect returns an object even on failure, and that object must still be released with
  // xcb_disconnect.
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(c);
    return;
  }
  connection_ = c;
  root_ = screens.data->root;
}

DragObserver::~DragObserver() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

std::optional<el::Point> DragObserver::position(const platform::PlatformWindow& window) const {
  if (connection_ == nullptr || !std::holds_alternative<platform::XcbWindowHandle>(window.native_handle())) {
    return std::nullopt;
  }
  const std::optional<platform::PhysicalPosition> inner = window.inner_position();
  if (!inner) return std::nullopt;
  // The reply is allocated by xcb and must be released with free. Waiting for it blocks until the
  // server answers.
  const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
      xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr), &std::free);
  if (!reply || !reply->same_screen) return std::nullopt;
  const double scale = window.scale_factor();
  // Both positions are in device pixels: root x 500 with the window at 300 and scale 2 gives 100
  // points.
  return el::Point{.x = static_cast<float>((reply->root_x - inner->x) / scale),
                   .y = static_cast<float>((reply->root_y - inner->y) / scale)};
}

}  // namespace kelp::windows
