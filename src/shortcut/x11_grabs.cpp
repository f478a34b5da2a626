/*
 * Turns a Shortcut into X11 key grabs and requests or releases them on a root window. x11_grab_set
 * only computes: it finds the keycodes of the key and modifiers, joins the modifier masks and
 * pairs each keycode with each lock variant. grab_keys and ungrab_keys then send such pairs to the
 * server. Nothing is remembered here between calls, so the caller must keep the GrabSet to release
 * the same pairs later.
 */
#include "shortcut/x11_grabs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace talvo::shortcut {
namespace {

namespace key_grabs = kelp::platform::key_grabs;

base::Error grab_error(const key_grabs::GrabFailure& failure) { return base::Error(failure.text); }

}  // namespace

std::optional<std::uint32_t> keysym_for_key(std::string_view key) {
  if (key.size() == 1) {
    const char c = key[0];
    // For ASCII letters and digits the X11 keysym equals the character code, so "v" gives 0x76.
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return static_cast<std::uint32_t>(c);
    return std::nullopt;
  }
  // Function key keysyms are consecutive, and the offset is one below the first: "f1" gives 0xffbe
  // and "f24" gives 0xffd5.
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
  // validate() already refuses a missing key; this check guards the dereference below in its own
  // right.
  if (!shortcut.key) return std::unexpected(base::Error("Include a regular key on this operating system."));
  const auto keysym = keysym_for_key(*shortcut.key);
  if (!keysym) return std::unexpected(base::Error("The shortcut key is not available on X11"));
  GrabSet set;
  const std::array<std::uint32_t, 1> key_syms = {*keysym};
  // One keysym can sit on several keycodes. All are kept, so that any of those keys triggers the
  // shortcut.
  set.key_keycodes = platform::keycodes_for_keysyms(map, key_syms);
  if (set.key_keycodes.empty()) return std::unexpected(base::Error("The keyboard has no shortcut key"));

  auto modifiers = key_grabs::read_modifier_mapping(conn);
  if (!modifiers) return std::unexpected(grab_error(modifiers.error()).context("could not read the X11 modifier map"));
  struct Required {
    bool wanted;
    std::array<std::uint32_t, 2> syms;
  };
  // Either keysym of a row satisfies its modifier. The row order is also the order of
  // modifier_keycodes.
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
    const std::uint16_t mask = modifiers->mask_of(codes);
    // A modifier whose keys carry no mask bit would drop out of the grab, and the shortcut would
    // then fire without it. So the whole set is refused instead.
    if (modifiers->keycodes.size() < 8 || codes.empty() || mask == 0) {
      return std::unexpected(base::Error("A shortcut modifier is unavailable on X11"));
    }
    base_mask = static_cast<std::uint16_t>(base_mask | mask);
    // One list for each wanted modifier, not one flat list: the loop's combination_down needs a
    // key down from every list. The move comes after mask_of has used the codes.
    set.modifier_keycodes.push_back(std::move(codes));
  }

  // Caps Lock, Num Lock and Scroll Lock, wherever the server maps them.
  std::vector<std::uint16_t> locks;
  for (std::uint32_t lock : {0xffe5u, 0xff7fu, 0xff14u}) {
    const std::array<std::uint32_t, 1> syms = {lock};
    const std::uint16_t mask = modifiers->mask_of(platform::keycodes_for_keysyms(map, syms));
    // A lock that is mapped to no modifier would only repeat masks already in the set.
    if (mask != 0) locks.push_back(mask);
  }
  // A grab matches the exact modifier state, so a press with a lock on needs its own pair. With
  // Control 0x04 and Shift 0x01 the base is 0x05; locks at 0x02 and 0x10 make it 0x05, 0x07, 0x15
  // and 0x17, four pairs for each keycode.
  const std::vector<std::uint16_t> masks = key_grabs::lock_variants(base_mask, locks);
  for (std::uint8_t keycode : set.key_keycodes) {
    for (std::uint16_t mask : masks) set.grabs.emplace_back(keycode, mask);
  }
  return set;
}

namespace {

std::vector<key_grabs::Grab> on_root(xcb_window_t root, std::span<const GrabPair> pairs) {
  std::vector<key_grabs::Grab> grabs;
  grabs.reserve(pairs.size());
  for (const auto& [keycode, mask] : pairs) grabs.push_back({.root = root, .mask = mask, .keycode = keycode});
  return grabs;
}

}  // namespace

void ungrab_keys(xcb_connection_t* conn, xcb_window_t root, std::span<const GrabPair> pairs) {
  // What cannot be released goes with the connection.
  (void)key_grabs::ungrab_all(conn, on_root(root, pairs));
}

std::expected<void, base::Error> grab_keys(xcb_connection_t* conn, xcb_window_t root, std::span<const GrabPair> pairs) {
  auto grabbed = key_grabs::grab_all(conn, on_root(root, pairs));
  if (grabbed) return {};
  // Only the first failure is reported. Its kind separates a broken connection from a refused
  // grab, which the user can cure by choosing other keys.
  const key_grabs::GrabFailure& first = grabbed.error().first;
  if (first.kind == key_grabs::GrabFailure::Kind::Connection) {
    return std::unexpected(grab_error(first).context("Could not request the shortcut"));
  }
  return std::unexpected(grab_error(first).context("Another app owns this shortcut"));
}

}  // namespace talvo::shortcut
