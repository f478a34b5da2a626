#pragma once
// The (keycode, modifier mask) pairs that reserve a shortcut on the root
// window, with every combination of the lock keys.

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/error.h"
#include "kelp/platform/key_grabs/key_grabs.h"
#include "platform/linux/x11.h"
#include "shortcut/shortcut.h"

namespace talvo::shortcut {

using GrabPair = std::pair<std::uint8_t, std::uint16_t>;

struct GrabSet {
  std::vector<std::uint8_t> key_keycodes;
  std::vector<std::vector<std::uint8_t>> modifier_keycodes;  // Control, Shift, Alt, system modifier
  std::vector<GrabPair> grabs;
};

// The X11 keysym of a key name, none outside the vocabulary.
std::optional<std::uint32_t> keysym_for_key(std::string_view key);

std::expected<GrabSet, base::Error> x11_grab_set(xcb_connection_t* conn, const platform::KeyboardMap& map,
                                                 const Shortcut& shortcut);

std::expected<void, base::Error> grab_keys(xcb_connection_t* conn, xcb_window_t root,
                                           std::span<const GrabPair> pairs);

void ungrab_keys(xcb_connection_t* conn, xcb_window_t root, std::span<const GrabPair> pairs);

}  // namespace talvo::shortcut
