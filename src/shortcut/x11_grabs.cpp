#include "shortcut/x11_grabs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace talvo::shortcut {
namespace {

struct ModifierMap {
  std::vector<std::uint8_t> keycodes;  // eight rows: Shift, Lock, Control, Mod1..Mod5
  std::size_t per_row = 0;
};

std::expected<ModifierMap, base::Error> read_modifier_map(xcb_connection_t* c) {
  auto cookie = xcb_get_modifier_mapping(c);
  if (!platform::connection_ok(c)) return std::unexpected(platform::send_error(c, "could not request the X11 modifier map"));
  xcb_generic_error_t* error = nullptr;
  xcb_get_modifier_mapping_reply_t* reply = xcb_get_modifier_mapping_reply(c, cookie, &error);
  if (reply == nullptr) {
    base::Error cause = error != nullptr ? platform::x11_error(error) : base::Error(platform::connection_error_text(c));
    return std::unexpected(std::move(cause).context("could not read the X11 modifier map"));
  }
  ModifierMap map;
  map.per_row = reply->keycodes_per_modifier;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
  map.keycodes.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply));
  std::free(reply);
  return map;
}

// The mask bits of every modifier row that holds one of `keycodes`.
std::uint16_t mask_of(const ModifierMap& map, const std::vector<std::uint8_t>& keycodes) {
  std::uint16_t mask = 0;
  if (map.per_row == 0) return 0;
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t i = 0; i < map.per_row; ++i) {
      const std::size_t at = row * map.per_row + i;
      if (at >= map.keycodes.size()) break;
      const std::uint8_t code = map.keycodes[at];
      if (code != 0 && std::find(keycodes.begin(), keycodes.end(), code) != keycodes.end()) {
        mask = static_cast<std::uint16_t>(mask | (1u << row));
      }
    }
  }
  return mask;
}

}  // namespace

std::optional<std::uint32_t> keysym_for_key(std::string_view key) {
  if (key.size() == 1) {
    const char c = key[0];
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<std::uint32_t>(c);
    return std::nullopt;
  }
  if (auto n = function_key_number(key)) return 0xffbd + static_cast<std::uint32_t>(*n);
  static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 14> kNamed = {{
      {"space", 0x0020}, {"enter", 0xff0d}, {"tab", 0xff09}, {"backspace", 0xff08}, {"delete", 0xffff},
      {"insert", 0xff63}, {"home", 0xff50}, {"end", 0xff57}, {"pageup", 0xff55}, {"pagedown", 0xff56},
      {"left", 0xff51}, {"up", 0xff52}, {"right", 0xff53}, {"down", 0xff54},
  }};
  for (const auto& [name, sym] : kNamed) {
    if (key == name) return sym;
  }
  return std::nullopt;
}

std::expected<GrabSet, base::Error> x11_grab_set(xcb_connection_t* conn, const platform::KeyboardMap& map,
                                                 const Shortcut& shortcut) {
  if (auto ok = shortcut.validate(); !ok) return std::unexpected(ok.error());
  if (!shortcut.key) return std::unexpected(base::Error("Include a regular key on this operating system."));
  const auto keysym = keysym_for_key(*shortcut.key);
  if (!keysym) return std::unexpected(base::Error("The shortcut key is not available on X11"));
  GrabSet set;
  const std::array<std::uint32_t, 1> key_syms = {*keysym};
  set.key_keycodes = platform::keycodes_for_keysyms(map, key_syms);
  if (set.key_keycodes.empty()) return std::unexpected(base::Error("The keyboard has no shortcut key"));

  auto modifiers = read_modifier_map(conn);
  if (!modifiers) return std::unexpected(modifiers.error());
  struct Required {
    bool wanted;
    std::array<std::uint32_t, 2> syms;
  };
  const std::array<Required, 4> required = {{
      {shortcut.control, {0xffe3, 0xffe4}},
      {shortcut.shift, {0xffe1, 0xffe2}},
      {shortcut.alt, {0xffe9, 0xffea}},
      {shortcut.platform, {0xffeb, 0xffec}},
  }};
  std::uint16_t base_mask = 0;
  for (const Required& r : required) {
    if (!r.wanted) continue;
    auto codes = platform::keycodes_for_keysyms(map, r.syms);
    const std::uint16_t mask = mask_of(*modifiers, codes);
    if (modifiers->keycodes.size() < 8 || codes.empty() || mask == 0) {
      return std::unexpected(base::Error("A shortcut modifier is unavailable on X11"));
    }
    base_mask = static_cast<std::uint16_t>(base_mask | mask);
    set.modifier_keycodes.push_back(std::move(codes));
  }

  std::vector<std::uint16_t> combos = {0};
  for (std::uint32_t lock : {0xffe5u, 0xff7fu, 0xff14u}) {
    const std::array<std::uint32_t, 1> syms = {lock};
    const std::uint16_t mask = mask_of(*modifiers, platform::keycodes_for_keysyms(map, syms));
    if (mask == 0) continue;
    const std::size_t n = combos.size();
    for (std::size_t i = 0; i < n; ++i) combos.push_back(static_cast<std::uint16_t>(combos[i] | mask));
  }
  std::sort(combos.begin(), combos.end());
  combos.erase(std::unique(combos.begin(), combos.end()), combos.end());
  for (std::uint8_t keycode : set.key_keycodes) {
    for (std::uint16_t combo : combos) set.grabs.emplace_back(keycode, static_cast<std::uint16_t>(base_mask | combo));
  }
  return set;
}

void ungrab_keys(xcb_connection_t* conn, xcb_window_t root, std::span<const GrabPair> pairs) {
  for (const auto& [keycode, mask] : pairs) xcb_ungrab_key(conn, keycode, root, mask);
  xcb_flush(conn);
}

std::expected<void, base::Error> grab_keys(xcb_connection_t* conn, xcb_window_t root, std::span<const GrabPair> pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    auto cookie = xcb_grab_key_checked(conn, 0, root, pairs[i].second, pairs[i].first, XCB_GRAB_MODE_ASYNC,
                                       XCB_GRAB_MODE_ASYNC);
    if (!platform::connection_ok(conn)) return std::unexpected(platform::send_error(conn, "Could not request the shortcut"));
    if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
      ungrab_keys(conn, root, pairs.first(i));
      return std::unexpected(platform::x11_error(error).context("Another app owns this shortcut"));
    }
  }
  if (xcb_flush(conn) <= 0) return std::unexpected(platform::send_error(conn, "Could not request the shortcut"));
  return {};
}

}  // namespace talvo::shortcut
