/*
 * Reads the X server's keyboard and modifier maps and makes or releases passive key grabs, waiting
 * for the answer to each request. A keysym becomes keycodes through KeyboardMapping, those become
 * a modifier bit through ModifierMapping, and lock_variants spreads such bits over a base mask to
 * give the masks to grab. Every failure comes back as a GrabFailure value: from_error builds it
 * when the server sent an error, broken when the connection itself failed. Nothing is kept between
 * calls.
 */
#include "kelp/platform/key_grabs/key_grabs.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kelp::platform::key_grabs {
namespace {

const char* error_name(std::uint8_t code) {
  switch (code) {
    case 1: return "BadRequest";
    case 2: return "BadValue";
    case 3: return "BadWindow";
    case 8: return "BadMatch";
    case 10: return "BadAccess";
    case 11: return "BadAlloc";
    case 16: return "BadLength";
    case 17: return "BadImplementation";
    default: return "X error";
  }
}

// Names the four core requests issued here; any other opcode reads as plain "request".
const char* request_name(std::uint8_t major) {
  switch (major) {
    case 33: return "GrabKey";
    case 34: return "UngrabKey";
    case 101: return "GetKeyboardMapping";
    case 119: return "GetModifierMapping";
    default: return "request";
  }
}

GrabFailure broken(xcb_connection_t* conn) {
  return {GrabFailure::Kind::Connection,
          "the X11 connection failed (error " + std::to_string(xcb_connection_has_error(conn)) + ")"};
}

// Takes ownership of the error, which xcb allocates with malloc, and frees it on return. The text
// is built before that, so the result keeps no pointer into it.
GrabFailure from_error(xcb_generic_error_t* error) {
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> owned(error, &std::free);
  const auto kind = error->error_code == XCB_ACCESS ? GrabFailure::Kind::Access : GrabFailure::Kind::Protocol;
  return {kind, describe_error(*error)};
}

std::expected<void, GrabFailure> checked(xcb_connection_t* conn, xcb_void_cookie_t cookie) {
  if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) return std::unexpected(from_error(error));
  // xcb_request_check also returns null when the connection is broken, so without this test a dead
  // connection would pass for a successful request.
  if (xcb_connection_has_error(conn) != 0) return std::unexpected(broken(conn));
  return {};
}

}  // namespace

std::string describe_error(const xcb_generic_error_t& e) {
  return std::string("X11 error ") + error_name(e.error_code) + " (code " + std::to_string(e.error_code) +
         ", sequence " + std::to_string(e.sequence) + ", bad value " + std::to_string(e.resource_id) +
         ", major opcode " + std::to_string(e.major_code) + ", minor opcode " + std::to_string(e.minor_code) +
         ", request " + request_name(e.major_code) + ")";
}

// The keysyms lie in rows of per_keycode entries, the first row belonging to min_keycode. With
// min_keycode 8 and 4 entries a row, row 69 starts at index 276 and stands for keycode 77. An
// incomplete last row is ignored.
std::vector<std::uint8_t> KeyboardMapping::keycodes_of(std::uint32_t keysym) const {
  std::vector<std::uint8_t> out;
  if (per_keycode == 0) return out;
  const std::size_t rows = keysyms.size() / per_keycode;
  for (std::size_t row = 0; row < rows; ++row) {
    const auto begin = keysyms.begin() + static_cast<std::ptrdiff_t>(row * per_keycode);
    if (std::find(begin, begin + per_keycode, keysym) != begin + per_keycode) {
      const std::size_t code = min_keycode + row;
      // Keycodes have eight bits; a larger value would wrap round to some other key.
      if (code <= 255) out.push_back(static_cast<std::uint8_t>(code));
    }
  }
  return out;
}

// The row of a keycode decides its bit: with per_row 4, a match at index 17 is in row 4 and sets
// 0x10. Several matches are combined.
std::uint16_t ModifierMapping::mask_of(std::span<const std::uint8_t> codes) const {
  if (per_row == 0 || keycodes.size() < 8) return 0;
  std::uint16_t mask = 0;
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t i = 0; i < per_row; ++i) {
      const std::size_t at = row * per_row + i;
      if (at >= keycodes.size()) break;
      const std::uint8_t code = keycodes[at];
      // Zero marks an empty slot in the modifier map, so it must not match even if `codes` holds a
      // 0.
      if (code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end()) {
        mask = static_cast<std::uint16_t>(mask | (1u << row));
      }
    }
  }
  return mask;
}

std::expected<KeyboardMapping, GrabFailure> read_keyboard_mapping(xcb_connection_t* conn) {
  const xcb_setup_t* setup = xcb_get_setup(conn);
  if (setup == nullptr) return std::unexpected(broken(conn));
  KeyboardMapping map;
  map.min_keycode = setup->min_keycode;
  map.max_keycode = setup->max_keycode;
  // X keycodes start at 8 or above, so the count is at most 248 and fits the byte the request
  // takes.
  const auto count = static_cast<std::uint8_t>(map.max_keycode - map.min_keycode + 1);
  xcb_generic_error_t* error = nullptr;
  auto* reply = xcb_get_keyboard_mapping_reply(conn, xcb_get_keyboard_mapping(conn, map.min_keycode, count), &error);
  // Without a reply, a null error means that the connection failed rather than that the server
  // refused.
  if (reply == nullptr) return std::unexpected(error != nullptr ? from_error(error) : broken(conn));
  map.per_keycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  // The keysyms point into the reply, so they are copied out before it is freed.
  map.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
  std::free(reply);
  return map;
}

std::expected<ModifierMapping, GrabFailure> read_modifier_mapping(xcb_connection_t* conn) {
  xcb_generic_error_t* error = nullptr;
  auto* reply = xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), &error);
  if (reply == nullptr) return std::unexpected(error != nullptr ? from_error(error) : broken(conn));
  ModifierMapping map;
  map.per_row = reply->keycodes_per_modifier;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
  map.keycodes.assign(codes, codes + xcb_get_modifier_mapping_keycodes_length(reply));
  std::free(reply);
  return map;
}

// A passive grab fires only when the modifier state equals its mask, so a shortcut meant to work
// whatever the lock keys' state needs one grab per variant. Each lock doubles the list: base 0x04
// with locks 0x02 and 0x10 gives 0x04, 0x06, 0x14, 0x16.
std::vector<std::uint16_t> lock_variants(std::uint16_t base, std::span<const std::uint16_t> locks) {
  std::vector<std::uint16_t> masks = {base};
  for (const std::uint16_t lock : locks) {
    // The size is fixed before the loop, which appends to the same vector and would otherwise
    // never end.
    const std::size_t n = masks.size();
    for (std::size_t i = 0; i < n; ++i) masks.push_back(static_cast<std::uint16_t>(masks[i] | lock));
  }
  // std::unique drops only neighbouring duplicates, hence the sort. Duplicates arise when a lock
  // is 0, repeated or already in `base`.
  std::sort(masks.begin(), masks.end());
  masks.erase(std::unique(masks.begin(), masks.end()), masks.end());
  return masks;
}

std::expected<void, GrabFailure> grab(xcb_connection_t* conn, const Grab& g) {
  return checked(conn, xcb_grab_key_checked(conn, 0, g.root, g.mask, g.keycode, XCB_GRAB_MODE_ASYNC,
                                            XCB_GRAB_MODE_ASYNC));
}

std::expected<void, GrabFailure> ungrab(xcb_connection_t* conn, const Grab& g) {
  return checked(conn, xcb_ungrab_key_checked(conn, g.keycode, g.root, g.mask));
}

std::expected<void, GrabFailure> ungrab_all(xcb_connection_t* conn, std::span<const Grab> grabs) {
  std::expected<void, GrabFailure> last;
  for (const Grab& g : grabs) {
    if (auto done = ungrab(conn, g); !done) last = std::unexpected(std::move(done.error()));
  }
  return last;
}

std::expected<void, GrabAllFailure> grab_all(xcb_connection_t* conn, std::span<const Grab> grabs) {
  for (std::size_t i = 0; i < grabs.size(); ++i) {
    if (auto done = grab(conn, grabs[i]); !done) {
      GrabAllFailure failure{.first = std::move(done.error()), .rollback = std::nullopt};
      // Only the grabs before index i were made, so the refused one is left out; for i = 0 the
      // list is empty and the rollback succeeds. The first error is reported either way.
      if (auto undone = ungrab_all(conn, grabs.first(i)); !undone) failure.rollback = std::move(undone.error());
      return std::unexpected(std::move(failure));
    }
  }
  return {};
}

}  // namespace kelp::platform::key_grabs
