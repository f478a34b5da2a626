#pragma once
// The X server's keyboard through XKB: the keymap and modifier state that
// xkbcommon-x11 reads, turned into the layer's key events.

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <future>
#include <optional>

#include "base/error.h"
#include "kelp/platform/keys.h"
#include "kelp/platform/xkb_compose.h"
#include "kelp/platform/xkb_ptr.h"

struct xcb_xkb_state_notify_event_t;

namespace kelp::platform::x11 {

class Keyboard {
 public:
  // Sets up the XKB extension on `connection`, selects its keyboard events and
  // asks for detectable auto-repeat (held keys repeat presses without releases).
  static std::expected<Keyboard, base::Error> create(xcb_connection_t* connection);

  std::uint8_t first_event() const { return first_event_; }
  std::int32_t device() const { return device_; }

  // Reads the keymap again (the keyboard or its layout changed).
  void reload(xcb_connection_t* connection);
  // Takes the server's modifier and layout state.
  void update(const xcb_xkb_state_notify_event_t& event);

  KeyEvent key(xcb_keycode_t keycode, KeyState state, bool repeat) const;
  Modifiers modifiers() const;
  // The modifiers that the state word of a core pointer or key event reports:
  // what was held when the event happened, also for a window without the
  // keyboard focus, which hears no modifier changes.
  Modifiers modifiers_of(std::uint16_t core_state) const;
  // The locale's compose sequences; null when the locale has none. The table is
  // built on a thread of its own while the windows open (reading the locale's
  // file takes milliseconds); the first key that asks waits for it.
  Composer* composer();

 private:
  XkbContext context_;
  XkbKeymap keymap_;
  XkbState state_;
  std::int32_t device_ = -1;
  std::uint8_t first_event_ = 0;
  std::future<std::optional<Composer>> composer_ready_;
  std::optional<Composer> composer_;
};

}  // namespace kelp::platform::x11
