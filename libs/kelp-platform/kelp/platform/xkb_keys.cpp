/*
 * Derives key events and modifier bits by querying the xkbcommon state and keymap, and updates
 * neither. The answers therefore depend on the modifiers and layout the caller has already
 * applied.
 */
#include "kelp/platform/xkb_keys.h"

#include <string>

namespace kelp::platform {

KeyEvent xkb_key_event(xkb_state* state, xkb_keymap* keymap, xkb_keycode_t keycode, KeyState key_state, bool repeat) {
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, keycode);
  std::string text;
  if (key_state == KeyState::Pressed) {
    char buffer[64] = {};
    // With Control held, xkbcommon can return a control byte, such as 0x01 for Control+A, which is
    // cleared below. The count is the full length without the terminating zero, so text that does
    // not fit is dropped whole.
    const int n = xkb_state_key_get_utf8(state, keycode, buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) text.assign(buffer, static_cast<std::size_t>(n));
    // Control characters are not typed text.
    if (!text.empty() && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)) text.clear();
  }
  std::string unmodified;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
  const xkb_keysym_t* syms = nullptr;
  // Level 0 of the layout in effect ignores Shift: Shift+A types A but reports a here on a Latin
  // layout. The symbols belong to the keymap and are not freed, and a key without a valid layout
  // leaves the text empty.
  if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) > 0) {
    unmodified = keysym_text(syms[0]);
  }
  return KeyEvent{
      .keycode = keycode,
      .keysym = keysym,
      .logical = logical_key(keysym),
      .text = std::move(text),
      .unmodified_text = std::move(unmodified),
      .state = key_state,
      .repeat = repeat,
      .location = key_location(keysym),
  };
}

Modifiers xkb_modifiers(xkb_state* state) {
  const auto active = [&](const char* name) {
    // A modifier name the keymap lacks gives -1, which a plain truth test would take for active.
    // Effective covers held, latched and locked modifiers.
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  std::uint8_t bits = 0;
  if (active(XKB_MOD_NAME_SHIFT)) bits |= static_cast<std::uint8_t>(Modifier::Shift);
  if (active(XKB_MOD_NAME_CTRL)) bits |= static_cast<std::uint8_t>(Modifier::Control);
  if (active(XKB_MOD_NAME_ALT)) bits |= static_cast<std::uint8_t>(Modifier::Alt);
  if (active(XKB_MOD_NAME_LOGO)) bits |= static_cast<std::uint8_t>(Modifier::Super);
  return Modifiers{.bits = bits};
}

}  // namespace kelp::platform
