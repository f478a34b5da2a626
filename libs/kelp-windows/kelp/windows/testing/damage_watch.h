#pragma once
// The damage the X server records on a window, read through the DAMAGE extension
// on a connection of the watch's own: every rectangle of the window's pixels that
// anything drew into, as the server reports them.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace kelp::windows::testing {

struct DamagedArea {
  std::int32_t x = 0, y = 0;
  std::uint32_t width = 0, height = 0;
};

class DamageWatch {
 public:
  // Watches `window` on the server DISPLAY names; `ok()` is false without the extension.
  explicit DamageWatch(xcb_window_t window);
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  bool ok() const { return damage_ != XCB_NONE; }
  // The rectangles reported since the last call, after the server has handled
  // everything sent to it so far.
  std::vector<DamagedArea> take();

 private:
  xcb_connection_t* connection_ = nullptr;
  std::uint8_t first_event_ = 0;
  xcb_damage_damage_t damage_ = XCB_NONE;
};

}  // namespace kelp::windows::testing
