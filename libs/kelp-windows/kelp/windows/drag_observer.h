#pragma once
// Where the pointer is while files are dragged over a window. The X server
// sends the window no pointer events during another application's drag, so
// the host asks the server for the pointer's place on the root window, on a
// connection of its own. Wayland windows get no answer: the host then keeps
// the runtime's last pointer position.

#include <xcb/xcb.h>

#include <memory>
#include <optional>

#include "kelp/el/shape.h"
#include "kelp/platform/window.h"

namespace kelp::windows {

class DragObserver {
 public:
  // Connects to the display the environment names; without one the
  // observer exists but gives no position.
  DragObserver();
  ~DragObserver();
  DragObserver(const DragObserver&) = delete;
  DragObserver& operator=(const DragObserver&) = delete;

  // The pointer over the window's inner area, in points; none for a Wayland
  // window, a failed request or a pointer on another screen.
  std::optional<el::Point> position(const platform::PlatformWindow& window) const;

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
};

}  // namespace kelp::windows
