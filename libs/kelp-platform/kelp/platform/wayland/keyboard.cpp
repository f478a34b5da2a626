/*
 * Turns the compositor's keymap and modifier masks into key events through xkbcommon. load must
 * succeed before the other calls give real answers; until then they return empty modifiers, no
 * repeat and events with bare keycodes.
 */
#include "kelp/platform/wayland/keyboard.h"

#include "kelp/platform/xkb_keys.h"

#include <sys/mman.h>

#include <string>

namespace kelp::platform::wayland {
namespace {

// KEY_A is 30 in evdev and 38 in xkb.
constexpr std::uint32_t kEvdevOffset = 8;

}  // namespace

Keyboard::Keyboard() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

// Everything is built in locals and stored only at the end, so a failed load leaves the previous
// keymap and state in use. A new state starts with no modifiers held.
std::expected<void, base::Error> Keyboard::load(int fd, std::uint32_t size) {
  if (!context_) return std::unexpected(base::Error("could not create an xkb context"));
  if (size == 0) return std::unexpected(base::Error("the compositor sent an empty keymap"));
  // MAP_PRIVATE from offset 0: the descriptor's file offset is shared with
  // everyone else who got it, so read() would race them.
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (text == MAP_FAILED) return std::unexpected(base::Error("could not map the compositor's keymap"));
  // The text ends with a NUL; a keymap without one is read up to its size.
  const std::string_view view(static_cast<const char*>(text), size);
  // Without a NUL, find gives npos, the largest value, and min falls back to the mapped size.
  const std::size_t length = std::min(view.find('\0'), view.size());
  XkbKeymap keymap(xkb_keymap_new_from_buffer(
      context_.get(), view.data(), length, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
  // The compiled keymap does not refer to the text, so it can be unmapped before the result is
  // checked.
  munmap(text, size);
  if (!keymap) return std::unexpected(base::Error("could not compile the compositor's keymap"));
  XkbState state(xkb_state_new(keymap.get()));
  if (!state) return std::unexpected(base::Error("could not make a keyboard state"));
  keymap_ = std::move(keymap);
  state_ = std::move(state);
  return {};
}

bool Keyboard::update(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  if (!state_) return false;
  const Modifiers before = modifiers();
  // The group goes in as the locked layout. A change of group alone still affects later keys but
  // returns false.
  xkb_state_update_mask(state_.get(), depressed, latched, locked, 0, 0, group);
  return modifiers() != before;
}

Modifiers Keyboard::modifiers() const { return state_ ? xkb_modifiers(state_.get()) : Modifiers{}; }

bool Keyboard::repeats(std::uint32_t evdev_key) const {
  return keymap_ && xkb_keymap_key_repeats(keymap_.get(), evdev_key + kEvdevOffset) == 1;
}

KeyEvent Keyboard::key(std::uint32_t evdev_key, KeyState state, bool repeat) const {
  const xkb_keycode_t keycode = evdev_key + kEvdevOffset;
  if (!state_) return KeyEvent{.keycode = keycode, .state = state, .repeat = repeat};
  return xkb_key_event(state_.get(), keymap_.get(), keycode, state, repeat);
}

}  // namespace kelp::platform::wayland
