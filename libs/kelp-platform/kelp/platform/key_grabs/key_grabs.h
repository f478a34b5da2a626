#pragma once
// Passive key grabs on root windows, shared by every global shortcut on X11
// (kelp's shortcut back end and the application's push-to-talk listener):
// the lock-key masks read from the server's modifier map, every combination
// of them over a base mask, and grabbing a list of (root, mask, keycode)
// with each request acknowledged, releasing what was grabbed when one fails.

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelp::platform::key_grabs {

inline constexpr std::uint16_t kShift = 0x01, kLock = 0x02, kControl = 0x04, kMod1 = 0x08, kMod4 = 0x40;
inline constexpr std::uint32_t kNumLockKeysym = 0xFF7F;

// Why an X request failed: another client holds the grab (BadAccess), the
// server refused it otherwise, or the connection broke.
struct GrabFailure {
  enum class Kind : std::uint8_t { Access, Protocol, Connection };
  Kind kind = Kind::Protocol;
  std::string text;
};

// The server's keyboard mapping (GetKeyboardMapping of every keycode).
struct KeyboardMapping {
  std::uint8_t min_keycode = 0;
  std::uint8_t max_keycode = 0;
  std::uint8_t per_keycode = 0;
  std::vector<std::uint32_t> keysyms;
  // Every keycode whose row holds `keysym`.
  std::vector<std::uint8_t> keycodes_of(std::uint32_t keysym) const;
};

// The modifier mapping: eight rows (Shift, Lock, Control, Mod1 ... Mod5).
struct ModifierMapping {
  std::size_t per_row = 0;
  std::vector<std::uint8_t> keycodes;
  // The bits 1 << row of every row that holds one of `keycodes`; 0 when the
  // mapping holds fewer than eight keycodes.
  std::uint16_t mask_of(std::span<const std::uint8_t> keycodes) const;
};

std::expected<KeyboardMapping, GrabFailure> read_keyboard_mapping(xcb_connection_t* conn);
std::expected<ModifierMapping, GrabFailure> read_modifier_mapping(xcb_connection_t* conn);

// `base` combined with every subset of `locks`, ascending, without duplicates.
std::vector<std::uint16_t> lock_variants(std::uint16_t base, std::span<const std::uint16_t> locks);

struct Grab {
  std::uint32_t root = 0;
  std::uint16_t mask = 0;
  std::uint8_t keycode = 0;
  bool operator==(const Grab&) const = default;
};

// The description of an X error record ("X11 error BadAccess (code 10, ...)").
std::string describe_error(const xcb_generic_error_t& error);

// One GrabKey (owner events false, both modes asynchronous), waited for.
std::expected<void, GrabFailure> grab(xcb_connection_t* conn, const Grab& grab);
// One UngrabKey, waited for.
std::expected<void, GrabFailure> ungrab(xcb_connection_t* conn, const Grab& grab);
// Releases each grab in order, going on after a failure; the last failure.
std::expected<void, GrabFailure> ungrab_all(xcb_connection_t* conn, std::span<const Grab> grabs);

// The outcome of grabbing a list: on failure the grabs made before it were
// released; `rollback` holds the last failure of that release, if any.
struct GrabAllFailure {
  GrabFailure first;
  std::optional<GrabFailure> rollback;
};
std::expected<void, GrabAllFailure> grab_all(xcb_connection_t* conn, std::span<const Grab> grabs);

}  // namespace kelp::platform::key_grabs
