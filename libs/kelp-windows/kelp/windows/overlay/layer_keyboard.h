#pragma once
// The keyboard of a layer surface's seat: the compositor's keymap compiled by
// xkbcommon, the modifier and layout state it reports, and its keys turned
// into the overlay's keyboard events. UI thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "kelp/el/key.h"
#include "kelp/platform/xkb_ptr.h"
#include "kelp/windows/overlay/input_events.h"

namespace kelp::windows::overlay {

// The largest keymap read; a larger one is refused.
inline constexpr std::uint32_t kMaxKeymapBytes = 16u * 1024 * 1024;

// The logical key of a keysym: the named keys by name, function keys by
// number; otherwise with Control held the command chord of the keysym's
// character (A to Z lowered), without it the typed text. None for control
// characters and keys without a character.
std::optional<el::Key> layer_key(std::uint32_t keysym, bool control, std::string_view text);

class LayerKeyboard {
 public:
  enum class Load : std::uint8_t {
    Compiled,
    Refused,   // another format or too large: nothing changed
    Unread,    // the descriptor could not be read: nothing changed
    Invalid,   // the text did not compile: no keymap until the next one
  };

  // Takes the compositor's keymap and closes its descriptor. The descriptor
  // is shared with the compositor and its other clients, so it is mapped
  // privately from offset 0, never read through its file offset.
  Load load(std::uint32_t format, base::UniqueFd fd, std::uint32_t size);
  bool ready() const { return state_ != nullptr; }
  // The compositor's modifier masks and layout group.
  void update(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group);
  // Shift, Control, Alt and Super in effect; command follows Control.
  input::Modifiers modifiers() const;
  // What a Linux key code's press or release means; nothing without a keymap.
  void key(std::uint32_t linux_key, bool pressed, std::vector<OverlayInputEvent>& out) const;

 private:
  platform::XkbKeymap keymap_;
  platform::XkbState state_;
};

}  // namespace kelp::windows::overlay
