#pragma once
// Stacking among the shown X11 overlays of one UI thread: a higher level is
// above a lower one, and within a level the overlay shown last is on top.

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace kelp::windows::overlay {

class OverlayStack {
 public:
  // Records `window` as shown at `level` (0 to 2), after every earlier one.
  void shown(xcb_window_t window, std::uint8_t level);
  void removed(xcb_window_t window);
  // The windows in the order they are raised: bottom first.
  std::vector<xcb_window_t> raise_order() const;
  // Raises every window in `raise_order` and flushes.
  void restack(xcb_connection_t* connection) const;

 private:
  struct Entry {
    xcb_window_t window;
    std::uint8_t level;
  };
  std::vector<Entry> entries_;
};

// The stack of the calling thread's overlays.
OverlayStack& thread_overlay_stack();

}  // namespace kelp::windows::overlay
