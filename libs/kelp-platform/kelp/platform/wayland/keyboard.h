#pragma once
// The seat's keyboard as the compositor describes it: the keymap it shares
// through a file descriptor, compiled by xkbcommon, and the modifier state it
// reports, turned into the layer's key events.

#include <cstdint>
#include <expected>

#include "base/error.h"
#include "kelp/platform/keys.h"
#include "kelp/platform/xkb_ptr.h"

namespace kelp::platform::wayland {

class Keyboard {
 public:
  Keyboard();

  // Compiles the keymap in `fd` (`size` bytes, the text and its closing NUL).
  // The descriptor is shared with the compositor and other clients: it is only
  // mapped privately, never read through its file offset. The caller closes it.
  std::expected<void, base::Error> load(int fd, std::uint32_t size);
  bool ready() const { return state_ != nullptr; }

  // The compositor's modifier state; true when the modifier word changed.
  bool update(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);

  // `key` is the evdev code the compositor sends (xkb keycodes are 8 higher).
  KeyEvent key(std::uint32_t evdev_key, KeyState state, bool repeat) const;
  Modifiers modifiers() const;
  // Whether the keymap lets the key repeat while held.
  bool repeats(std::uint32_t evdev_key) const;

 private:
  XkbContext context_;
  XkbKeymap keymap_;
  XkbState state_;
};

}  // namespace kelp::platform::wayland
