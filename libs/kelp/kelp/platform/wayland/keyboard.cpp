/*
 * Turns the compositor's keymap and raw key codes into key events through xkbcommon. load() must
 * succeed before update() has an effect or key() can give symbols and text. The modifier state set
 * by update() then shapes what key() returns.
 */
#include "kelp/platform/wayland/keyboard.h"

#include <sys/mman.h>

#include <string>

namespace kelp::platform::wayland {
namespace {

// XKB keycodes are evdev codes plus 8: evdev 30 becomes 38.
constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

Keyboard::Keyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

std::expected<void, base::Error> Keyboard::load(int fd, std::uint32_t size) {
  if (!context_) return std::unexpected(base::Error("could not create an xkb context"));
  // mmap rejects a zero length, so this case gets its own message.
  if (size == 0) return std::unexpected(base::Error("the compositor sent an empty keymap"));
  // MAP_PRIVATE from offset 0: the descriptor's file offset is shared with
  // everyone else who got it, so read() would race them.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return std::unexpected(base::Error("could not map the compositor's keymap"));
  // The text ends with a NUL; a keymap without one is read up to its size.
  const std::string_view view(static_cast<const char*>(text), size);
  // find() returns npos when there is no NUL, and min() turns that into the full size.
  const std::size_t length = std::min(view.find('\0'), view.size());
  std::unique_ptr<xkb_keymap, Free> keymap(xkb_keymap_new_from_buffer(
      context_.get(), view.data(), length, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  munmap(text, size);
  if (!keymap) return std::unexpected(base::Error("could not compile the compositor's keymap"));
  std::unique_ptr<xkb_state, Free> state(xkb_state_new(keymap.get()));
  if (!state) return std::unexpected(base::Error("could not make a keyboard state"));
  // Both members are replaced only after every step has succeeded, so a failed load leaves the
  // previous keymap and state working together.
  keymap_ = std::move(keymap);
  state_ = std::move(state);
  return {};
}

// Returns whether the reported modifiers changed; a change of group alone takes effect but returns
// false.
bool Keyboard::update(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (!state_) return false;
  const Modifiers before = modifiers();
  xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
  return modifiers() != before;
}

Modifiers Keyboard::modifiers() const {
  if (!state_) return {};
  const auto active = [&](const char* name) {
    // The call returns -1 for a name the keymap lacks, so only a positive result counts as active.
    return xkb_state_mod_name_is_active(state_.get(), name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  std::uint8_t bits = 0;
  if (active(XKB_MOD_NAME_SHIFT)) bits |= static_cast<std::uint8_t>(Modifier::Shift);
  if (active(XKB_MOD_NAME_CTRL)) bits |= static_cast<std::uint8_t>(Modifier::Control);
  if (active(XKB_MOD_NAME_ALT)) bits |= static_cast<std::uint8_t>(Modifier::Alt);
  if (active(XKB_MOD_NAME_LOGO)) bits |= static_cast<std::uint8_t>(Modifier::Super);
  return Modifiers{.bits = bits};
}

bool Keyboard::repeats(std::uint32_t evdev_key) const {
  return keymap_ && xkb_keymap_key_repeats(keymap_.get(), evdev_key + kEvdevOffset) == 1;
}

KeyEvent Keyboard::key(std::uint32_t evdev_key, KeyState state, bool repeat) const {
  const xkb_keycode_t keycode = evdev_key + kEvdevOffset;
  // Without a keymap the event still carries its keycode, but no symbol or text.
  if (!state_) return KeyEvent{.keycode = keycode, .state = state, .repeat = repeat};
  const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state_.get(), keycode);
  std::string text;
  if (state == KeyState::Pressed) {
    char buffer[64] = {};
    const int n = xkb_state_key_get_utf8(state_.get(), keycode, buffer, sizeof buffer);
    // The return value is the length needed, even when the buffer is too small, so text that did
    // not fit is dropped instead of cut.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) text.assign(buffer, static_cast<std::size_t>(n));
    // Control characters are not typed text.
    if (!text.empty() && (static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)) text.clear();
  }
  std::string unmodified;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state_.get(), keycode);
  const xkb_keysym_t* syms = nullptr;
  // Level 0 is the key without Shift, in the layout now in effect: on a Latin layout Shift+A types
  // "A" but looks up the symbol for "a" here. syms[0] may be read only when the count is positive.
  if (layout != XKB_LAYOUT_INVALID && xkb_keymap_key_get_syms_by_level(keymap_.get(), keycode, layout, 0, &syms) > 0) {
    unmodified = keysym_text(syms[0]);
  }
  return KeyEvent{
      .keycode = keycode,
      .keysym = keysym,
      .logical = logical_key(keysym),
      .text = std::move(text),
      .unmodified_text = std::move(unmodified),
      .state = state,
      .repeat = repeat,
      .location = key_location(keysym),
  };
}

}  // namespace kelp::platform::wayland
