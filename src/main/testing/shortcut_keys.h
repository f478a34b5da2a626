#pragma once
// Talvo's push-to-talk shortcut, Ctrl+Shift+Space, pressed and released
// through XTEST on a connection of its own to the test's X server, as a
// keyboard would deliver it.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/linux/x11.h"
#include "platform/testing/x_clients.h"

namespace talvo::main::testing {

class ShortcutKeys {
 public:
  ShortcutKeys() : conn_(xcb_connect(nullptr, nullptr)) {
    const auto map = platform::read_keyboard_map(conn_);
    if (!map) return;
    for (const std::uint32_t keysym : {0xffe3u, 0xffe1u, 0x20u}) {  // Control_L, Shift_L, space
      const std::array<std::uint32_t, 1> one{keysym};
      const auto codes = platform::keycodes_for_keysyms(*map, one);
      if (!codes.empty()) keycodes_.push_back(codes.front());
    }
  }
  ~ShortcutKeys() { xcb_disconnect(conn_); }
  ShortcutKeys(const ShortcutKeys&) = delete;
  ShortcutKeys& operator=(const ShortcutKeys&) = delete;

  bool ready() const { return keycodes_.size() == 3; }
  // Each returns once the X server has handled the keys, with that instant.
  fixtures::Clock::time_point press() { return send(XCB_KEY_PRESS, keycodes_); }
  fixtures::Clock::time_point release() {
    return send(XCB_KEY_RELEASE, std::vector<std::uint8_t>(keycodes_.rbegin(), keycodes_.rend()));
  }

 private:
  fixtures::Clock::time_point send(std::uint8_t type, const std::vector<std::uint8_t>& keys) {
    for (const std::uint8_t key : keys) xcb_test_fake_input(conn_, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    fixtures::sync(conn_);
    return fixtures::Clock::now();
  }

  xcb_connection_t* conn_;
  std::vector<std::uint8_t> keycodes_;
};

}  // namespace talvo::main::testing
