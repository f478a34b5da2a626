/*
 * Builds an xkbcommon keymap and state from the X server's core keyboard and answers key and
 * modifier questions from them. create() sets up the extension, starts the compose table on a
 * second thread, reads the keymap through reload() and then selects the XKB events. After that,
 * update() folds state notifications into state_, and reload() replaces keymap_ and state_ as a
 * pair. key() and modifiers() read that pair, while modifiers_of() fills a temporary state of its
 * own.
 */
#include "kelp/platform/x11/keyboard.h"

#include "kelp/platform/xkb_keys.h"

#include "kelp/platform/x11/xcb_xkb.h"
#include <xkbcommon/xkbcommon-x11.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace kelp::platform::x11 {
namespace {

constexpr std::uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                  XCB_XKB_EVENT_TYPE_STATE_NOTIFY;

void select_events(xcb_connection_t* connection, std::int32_t device) {
  constexpr std::uint16_t map_parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                      XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                      XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // kEvents names both the events affected and those selected in full, so no per-event details
  // follow and the last argument can be null.
  xcb_xkb_select_events(connection, static_cast<xcb_xkb_device_spec_t>(device), kEvents, 0, kEvents, map_parts,
                        map_parts, nullptr);
  const std::uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
  // The reply's content is not looked at. A failed request gives null, which free accepts, so
  // creation goes on without the flag.
  std::free(xcb_xkb_per_client_flags_reply(
      connection,
      xcb_xkb_per_client_flags(connection, static_cast<xcb_xkb_device_spec_t>(device), repeat, repeat, 0, 0, 0),
      nullptr));
}

// The locale's compose table with a context of its own: a context serves one thread
// at a time, and the keymap is read through the keyboard's meanwhile.
std::optional<Composer> build_composer() {
  const XkbContext context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!context) return std::nullopt;
  return Composer::create(context.get());
}

}  // namespace

std::expected<Keyboard, base::Error> Keyboard::create(xcb_connection_t* connection) {
  Keyboard k;
  std::uint8_t first_error = 0;
  if (xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                  XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &k.first_event_,
                                  &first_error) != 1) {
    return std::unexpected(base::Error("the X server has no XKB extension"));
  }
  k.context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  if (!k.context_) return std::unexpected(base::Error("could not create an xkb context"));
  try {
    // A future from std::async waits for its thread when it is destroyed, so the failing returns
    // below still wait for build_composer to end.
    k.composer_ready_ = std::async(std::launch::async, build_composer);
  } catch (const std::system_error&) {
    k.composer_ = build_composer();  // no thread: built here
  }
  k.device_ = xkb_x11_get_core_keyboard_device_id(connection);
  if (k.device_ < 0) return std::unexpected(base::Error("the X server reports no core keyboard"));
  // reload() reports nothing itself; a state_ that is still null afterwards is the sign of
  // failure.
  k.reload(connection);
  if (!k.state_) return std::unexpected(base::Error("could not read the X server's keymap"));
  select_events(connection, k.device_);
  return k;
}

// The future is valid until get() takes its result, so only the first call can block and later
// ones use composer_. The pointer leads into this object and does not survive a move of the
// Keyboard.
Composer* Keyboard::composer() {
  if (composer_ready_.valid()) composer_ = composer_ready_.get();
  return composer_ ? &*composer_ : nullptr;
}

// Both new objects are built before either member changes: on failure the old keymap and its
// matching state stay in use together.
void Keyboard::reload(xcb_connection_t* connection) {
  XkbKeymap keymap(
      xkb_x11_keymap_new_from_device(context_.get(), connection, device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) return;
  XkbState state(xkb_x11_state_new_from_device(keymap.get(), connection, device_));
  if (!state) return;
  keymap_ = std::move(keymap);
  state_ = std::move(state);
}

void Keyboard::update(const xcb_xkb_state_notify_event_t& e) {
  // The call sets the whole state, not a difference: base, latched and locked modifiers, then the
  // layouts in the same order.
  xkb_state_update_mask(state_.get(), e.baseMods, e.latchedMods, e.lockedMods, static_cast<xkb_layout_index_t>(e.baseGroup),
                        static_cast<xkb_layout_index_t>(e.latchedGroup), e.lockedGroup);
}

Modifiers Keyboard::modifiers() const { return xkb_modifiers(state_.get()); }

Modifiers Keyboard::modifiers_of(std::uint16_t core_state) const {
  const XkbState state(xkb_state_new(keymap_.get()));
  if (!state) return modifiers();
  // The low eight bits are the real modifiers, which xkbcommon numbers first
  // and in the server's order; bits 13 and 14 hold the layout group.
  constexpr std::uint16_t kRealModifiers = 0xff;
  // The core word holds the effective modifiers in one mask, so they all go in as held. 0x2001
  // gives modifier mask 0x01 and layout 1.
  xkb_state_update_mask(state.get(), core_state & kRealModifiers, 0, 0, 0, 0,
                        static_cast<xkb_layout_index_t>((core_state >> 13) & 3u));
  return xkb_modifiers(state.get());
}

KeyEvent Keyboard::key(xcb_keycode_t keycode, KeyState state, bool repeat) const {
  return xkb_key_event(state_.get(), keymap_.get(), keycode, state, repeat);
}

}  // namespace kelp::platform::x11
