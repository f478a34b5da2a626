/*
 * Sends key events to a Wayland compositor while a local xkb state tracks which keys are held. The
 * constructor uploads the US keymap before a key can be sent. From then on type turns characters
 * into keysyms, key finds the keycode and level for each, and send emits the event with the
 * modifiers that result. Upload and lookup use the same keymap_, so a code means the same key on
 * both sides.
 */
#include "main/journeys/testing/virtual_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <stdexcept>

#include <virtual-keyboard-unstable-v1-client-protocol.h>

#include "kelp/platform/wayland/testing/seat_client.h"

namespace talvo::journeys::testing {
namespace {

// evdev codes are the keymap's keycodes less 8.
constexpr std::uint32_t kEvdevOffset = 8;
constexpr std::uint32_t kShiftKeysym = 0xffe1;

}  // namespace

VirtualKeyboard::VirtualKeyboard(const std::string& display) {
  const kelp::platform::wayland::testing::SeatClient client = kelp::platform::wayland::testing::connect_seat_client(
      display, zwp_virtual_keyboard_manager_v1_interface, "VirtualKeyboard", "virtual keyboards");
  display_ = client.display;
  seat_ = client.seat;
  manager_ = static_cast<zwp_virtual_keyboard_manager_v1*>(client.manager);
  keyboard_ = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager_, seat_);
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
  // A missing context also leaves the keymap null, so the one test below covers both failures.
  keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (keymap_ == nullptr) throw std::runtime_error("VirtualKeyboard: no US keymap (is xkb-data installed?)");
  state_ = xkb_state_new(keymap_);
  // The keymap goes to the compositor as a file of its text, with its final NUL.
  char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
  const std::size_t size = std::strlen(text) + 1;
  // An anonymous file, closed on exec so that programs started later do not inherit it.
  const int fd = ::memfd_create("journey-keymap", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, text, size) != static_cast<ssize_t>(size)) {
    std::free(text);
    throw std::runtime_error("VirtualKeyboard: could not hand the keymap over");
  }
  std::free(text);
  // The protocol wants the keymap first: a key request ahead of it is a no_keymap error.
  zwp_virtual_keyboard_v1_keymap(keyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<std::uint32_t>(size));
  wl_display_roundtrip(display_);
  ::close(fd);
}

// The protocol objects belong to the connection and go before it; the round trip has the
// compositor handle their destruction before the disconnect.
VirtualKeyboard::~VirtualKeyboard() {
  if (keyboard_ != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard_);
  if (manager_ != nullptr) zwp_virtual_keyboard_manager_v1_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (display_ != nullptr) {
    wl_display_roundtrip(display_);
    wl_display_disconnect(display_);
  }
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  if (context_ != nullptr) xkb_context_unref(context_);
}

void VirtualKeyboard::send(std::uint32_t evdev_code, bool pressed) {
  // The time is a counter, not a clock: it starts at 1 and rises by one per event, which keeps the
  // events in order.
  zwp_virtual_keyboard_v1_key(keyboard_, time_++, evdev_code,
                              pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // The client tells the modifiers itself: what the keymap makes of the keys held.
  xkb_state_update_key(state_, evdev_code + kEvdevOffset, pressed ? XKB_KEY_DOWN : XKB_KEY_UP);
  // Taken after the state update, so a Shift just pressed is already in the mask when the next key
  // arrives.
  zwp_virtual_keyboard_v1_modifiers(keyboard_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                    xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                    xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
  wl_display_roundtrip(display_);
}

// Tries the unshifted level of a key before its shifted one. 'A' matches at level 1 of keycode 38,
// so Shift goes down and evdev code 38 - 8 = 30 is sent.
bool VirtualKeyboard::key(std::uint32_t keysym, bool pressed) {
  const xkb_keycode_t last = xkb_keymap_max_keycode(keymap_);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= last; ++code) {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms) != 1 || syms[0] != keysym) continue;
      const bool shifted = level == 1;
      // Shift goes down before the key and comes up after it, otherwise the character would arrive
      // unshifted. The nested call finds Shift itself on level 0 and so goes no deeper.
      if (shifted && pressed) key(kShiftKeysym, true);
      send(code - kEvdevOffset, pressed);
      if (shifted && !pressed) key(kShiftKeysym, false);
      return true;
    }
  }
  return false;
}

// Takes the text byte by byte, so it is meant for ASCII. Stops at the first character without a
// key; those before it stay typed.
bool VirtualKeyboard::type(std::string_view text) {
  for (const char ch : text) {
    // A newline is mapped by hand to Return, since the library would turn it into Linefeed,
    // another key.
    const std::uint32_t keysym = ch == '\n' ? 0xff0d : xkb_utf32_to_keysym(static_cast<unsigned char>(ch));
    // Back to back, as fast as the compositor takes them: Talvo reads them
    // while it is still busy with the ones before.
    if (!key(keysym, true) || !key(keysym, false)) return false;
  }
  return true;
}

}  // namespace talvo::journeys::testing
