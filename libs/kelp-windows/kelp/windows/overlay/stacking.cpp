/*
 * Keeps the shown windows in one list in show order and derives the stacking from it:
 * `raise_order` reads the list level by level, and `restack` raises each window in turn, so the
 * last one raised ends on top.
 */
#include "kelp/windows/overlay/stacking.h"

#include <algorithm>

namespace kelp::windows::overlay {

void OverlayStack::shown(xcb_window_t window, std::uint8_t level) {
  // Dropping the earlier entry keeps a window listed once and moves a repeated show to the end.
  removed(window);
  entries_.push_back({.window = window, .level = std::min<std::uint8_t>(level, 2)});
}

void OverlayStack::removed(xcb_window_t window) {
  std::erase_if(entries_, [&](const Entry& e) { return e.window == window; });
}

std::vector<xcb_window_t> OverlayStack::raise_order() const {
  std::vector<xcb_window_t> order;
  for (std::uint8_t level = 0; level <= 2; ++level) {
    for (const auto& e : entries_) {
      if (e.level == level) order.push_back(e.window);
    }
  }
  return order;
}

void OverlayStack::restack(xcb_connection_t* connection) const {
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  for (const xcb_window_t window : raise_order()) {
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  }
  xcb_flush(connection);
}

OverlayStack& thread_overlay_stack() {
  thread_local OverlayStack stack;
  return stack;
}

}  // namespace kelp::windows::overlay
