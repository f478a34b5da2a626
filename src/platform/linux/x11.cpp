/*
 * Wraps xcb so that most failures come back as `base::Error` values whose text says what was being
 * attempted. xcb reports a refused request as an error object but keeps a broken connection as a
 * state of the connection, and the helpers here look at both. The functions that take a raw
 * connection only borrow it; `X11Connection` owns it. To test for held keys, the keyboard map is
 * turned into keycodes, and these are looked up in a snapshot of the key state.
 */
#include "platform/linux/x11.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace talvo::platform {

std::string connection_error_text(xcb_connection_t* conn) {
  switch (xcb_connection_has_error(conn)) {
    case 0: return "the X11 connection is open";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an X11 extension is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "X11 request too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "invalid display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    case XCB_CONN_CLOSED_FDPASSING_FAILED: return "X11 file descriptor passing failed";
    default: return "the X11 connection failed";
  }
}

// Takes ownership of `error`, which must not be null: xcb allocates it with malloc, and it is
// freed here once the text is built.
base::Error x11_error(xcb_generic_error_t* error) {
  std::string text = "X11 error " + std::to_string(error->error_code) + " (request " +
                     std::to_string(error->major_code) + "." + std::to_string(error->minor_code) +
                     ", value " + std::to_string(error->resource_id) + ")";
  std::free(error);
  return base::Error(std::move(text));
}

bool connection_ok(xcb_connection_t* conn) { return xcb_connection_has_error(conn) == 0; }

base::Error send_error(xcb_connection_t* conn, std::string text) {
  return base::Error(connection_error_text(conn)).context(std::move(text));
}

// Blocks until the server has accepted or refused the request. The cookie has to come from a
// `_checked` call, since xcb delivers the errors of unchecked requests through the event queue
// instead.
std::expected<void, base::Error> check(xcb_connection_t* conn, xcb_void_cookie_t cookie,
                                       std::string send_text, std::string reject_text) {
  if (!connection_ok(conn)) return std::unexpected(send_error(conn, std::move(send_text)));
  if (xcb_generic_error_t* error = xcb_request_check(conn, cookie)) {
    return std::unexpected(x11_error(error).context(std::move(reject_text)));
  }
  // `xcb_request_check` also returns null when the connection breaks during the wait, so null
  // alone does not mean success.
  if (!connection_ok(conn)) return std::unexpected(send_error(conn, std::move(reject_text)));
  return {};
}

base::Error reply_error(xcb_connection_t* conn, xcb_generic_error_t* error, std::string text) {
  // Without an error object the server refused nothing, so the cause is taken from the
  // connection's state.
  base::Error cause = error != nullptr ? x11_error(error) : base::Error(connection_error_text(conn));
  return std::move(cause).context(std::move(text));
}

std::expected<X11Connection, base::Error> connect_display() {
  int screen = 0;
  xcb_connection_t* raw = xcb_connect(nullptr, &screen);
  // xcb returns a connection object even when connecting fails, and that object must be
  // disconnected too. The owner therefore takes it before the error test, and the early return
  // releases it.
  XConnection conn(raw, [](xcb_connection_t* c) { xcb_disconnect(c); });
  if (xcb_connection_has_error(raw) != 0) {
    const char* display = std::getenv("DISPLAY");
    std::string cause = display == nullptr || *display == '\0'
                            ? std::string("DISPLAY is not set")
                            : "cannot open display " + std::string(display) + " (" +
                                  connection_error_text(raw) + ")";
    return std::unexpected(base::Error(std::move(cause)));
  }
  return X11Connection{std::move(conn), screen};
}

std::expected<X11Connection, base::Error> open_x11_connection() {
  auto conn = connect_display();
  if (!conn) {
    return std::unexpected(base::Error("could not connect to DISPLAY: " + conn.error().message() +
                                       ". X11 integration requires a working X server"));
  }
  return conn;
}

// Returns on input, after `step_ms`, or when a signal interrupts, and does not say which, so the
// caller has to look again. Events xcb has already read into its own queue do not make the
// descriptor readable; empty that queue before waiting.
void wait_readable(xcb_connection_t* conn, int step_ms) {
  pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
  ::poll(&fd, 1, step_ms);
}

// Gives null for a number outside the display's screens. The result points into the connection's
// setup data, so it must not be freed and is valid only while the connection lives.
xcb_screen_t* screen_of(xcb_connection_t* conn, int screen_number) {
  if (screen_number < 0) return nullptr;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (i == screen_number) return it.data;
  }
  return nullptr;
}

// Takes two round trips: one turns the name into an atom, one reads the property from the root
// window. A failed call and a window id of 0 both give an empty result, so callers cannot tell
// them apart.
std::optional<std::uint32_t> active_window(xcb_connection_t* conn, xcb_window_t root) {
  static constexpr char kName[] = "_NET_ACTIVE_WINDOW";
  // `sizeof` counts the closing zero byte, which is not part of the atom's name: 19 - 1 = 18.
  auto atom_cookie = xcb_intern_atom(conn, 0, sizeof kName - 1, kName);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(conn, atom_cookie, nullptr);
  if (atom == nullptr) return std::nullopt;
  const xcb_atom_t property = atom->atom;
  std::free(atom);
  auto cookie = xcb_get_property(conn, 0, root, property, XCB_ATOM_WINDOW, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(conn, cookie, nullptr);
  if (reply == nullptr) return std::nullopt;
  std::optional<std::uint32_t> window;
  // A missing property or one of another type still yields a reply, but without a value, so format
  // and length are checked before four bytes are copied.
  if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4) {
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply), 4);
    if (value != 0) window = value;
  }
  std::free(reply);
  return window;
}

std::expected<KeyboardMap, base::Error> read_keyboard_map(xcb_connection_t* conn) {
  const xcb_setup_t* setup = xcb_get_setup(conn);
  // Both ends are inclusive: keycodes 8 to 255 give a span of 247 and a count of 248. X11 keycodes
  // start at 8 or above, so the count fits in 8 bits.
  const int span = int(setup->max_keycode) - int(setup->min_keycode);
  const auto count = static_cast<std::uint8_t>((span < 0 ? 0 : span) + 1);
  auto reply = reply_of(conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, count),
                        xcb_get_keyboard_mapping_reply, "could not request the X11 keyboard map",
                        "could not read the X11 keyboard map");
  if (!reply) return std::unexpected(reply.error());
  KeyboardMap map;
  map.keysyms_per_keycode = (*reply)->keysyms_per_keycode;
  map.min_keycode = setup->min_keycode;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply->get());
  // Copied out because the keysyms lie inside the reply. They form rows of `keysyms_per_keycode`,
  // the first row belonging to `min_keycode`.
  map.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply->get()));
  if (map.keysyms_per_keycode == 0) return std::unexpected(base::Error("X11 keyboard map is empty"));
  return map;
}

// Returns keycodes in ascending order, each once even if several of its keysyms match. With
// `min_keycode` 8 and 4 keysyms per keycode, a match at index 13 is in row 3, which is keycode 11.
std::vector<std::uint8_t> keycodes_for_keysyms(const KeyboardMap& map,
                                               std::span<const std::uint32_t> keysyms) {
  std::vector<std::uint8_t> out;
  if (map.keysyms_per_keycode == 0) return out;
  const std::size_t rows = map.keysyms.size() / map.keysyms_per_keycode;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t keycode = map.min_keycode + r;
    // Keycodes are 8 bits wide; a larger one would wrap in the cast below and name another key.
    if (keycode > 255) break;
    const std::uint32_t* row = map.keysyms.data() + r * map.keysyms_per_keycode;
    bool hit = false;
    for (std::size_t i = 0; i < map.keysyms_per_keycode && !hit; ++i) {
      for (std::uint32_t sym : keysyms) hit = hit || row[i] == sym;
    }
    if (hit) out.push_back(static_cast<std::uint8_t>(keycode));
  }
  return out;
}

bool KeyState::any_down(std::span<const std::uint8_t> keycodes) const {
  // The key state holds one bit per keycode, lowest bit first: keycode 38 is bit 6 of byte 4. An
  // empty list gives false.
  return std::any_of(keycodes.begin(), keycodes.end(), [this](std::uint8_t k) { return ((bits[k / 8] >> (k % 8)) & 1) != 0; });
}

std::expected<KeyState, base::Error> read_key_state(xcb_connection_t* conn) {
  auto reply = reply_of(conn, xcb_query_keymap(conn), xcb_query_keymap_reply, "could not query X11 key state",
                        "could not read X11 key state");
  if (!reply) return std::unexpected(reply.error());
  KeyState state;
  std::copy(std::begin((*reply)->keys), std::end((*reply)->keys), state.bits.begin());
  return state;
}

// Asks the server anew on each call. To test several sets against the same moment, call
// `read_key_state` once and use `any_down` on its result.
std::expected<bool, base::Error> keys_down(xcb_connection_t* conn,
                                           std::span<const std::uint8_t> keycodes) {
  auto state = read_key_state(conn);
  if (!state) return std::unexpected(state.error());
  return state->any_down(keycodes);
}

}  // namespace talvo::platform
