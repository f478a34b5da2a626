#pragma once
// The X11 connection and keyboard helpers shared by the paste and the shortcut
// listener. Each caller opens its own connection; nothing here keeps state.

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace talvo::platform {

// An xcb connection, closed when the last holder lets go. libxcb is safe for
// use by several threads at once, which the clipboard owner relies on.
using XConnection = std::shared_ptr<xcb_connection_t>;

struct X11Connection {
  XConnection conn;
  int screen_number = 0;
};

// Connects to DISPLAY; the error reads "could not connect to DISPLAY: <cause>. X11 integration
// requires a working X server".
std::expected<X11Connection, base::Error> open_x11_connection();

// Connects to DISPLAY; the cause of a failure is the connection error's text.
std::expected<X11Connection, base::Error> connect_display();

// The screen with the given number, or null when the server has none.
xcb_screen_t* screen_of(xcb_connection_t* conn, int screen_number);

// The text of a connection failure, for error causes.
std::string connection_error_text(xcb_connection_t* conn);
// The text of an X11 protocol error, for error causes; frees the error.
base::Error x11_error(xcb_generic_error_t* error);
// An error for a request that could not be sent, with the connection failure as cause.
base::Error send_error(xcb_connection_t* conn, std::string text);
// True when the connection is still usable after sending.
bool connection_ok(xcb_connection_t* conn);
// Checks a request made with an xcb *_checked call: the server's error as cause.
std::expected<void, base::Error> check(xcb_connection_t* conn, xcb_void_cookie_t cookie,
                                       std::string send_text, std::string reject_text);
// The error for a reply that did not come: the server's error (freed here) or, without
// one, the connection failure as cause.
base::Error reply_error(xcb_connection_t* conn, xcb_generic_error_t* error, std::string text);

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
// A reply xcb allocated, freed with it.
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The reply to the request `cookie` stands for, read with `read` (an xcb *_reply call).
// A request the connection could not send fails with `send_text`, a reply that did not
// come with `reply_text`.
template <class Reply, class Cookie>
std::expected<ReplyPtr<Reply>, base::Error> reply_of(xcb_connection_t* conn, Cookie cookie,
                                                     Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**),
                                                     std::string send_text, std::string reply_text) {
  if (!connection_ok(conn)) return std::unexpected(send_error(conn, std::move(send_text)));
  xcb_generic_error_t* error = nullptr;
  Reply* reply = read(conn, cookie, &error);
  if (reply == nullptr) return std::unexpected(reply_error(conn, error, std::move(reply_text)));
  return ReplyPtr<Reply>(reply);
}

// The step the clipboard's waiting loops poll the connection with, milliseconds.
inline constexpr int kPollStepMs = 4;

// Waits until the connection has input or `step_ms` milliseconds passed, so a
// polling loop wakes at once when the server answers.
void wait_readable(xcb_connection_t* conn, int step_ms);

// The window named by _NET_ACTIVE_WINDOW on `root`, or none.
std::optional<std::uint32_t> active_window(xcb_connection_t* conn, xcb_window_t root);

struct KeyboardMap {
  std::vector<std::uint32_t> keysyms;  // one row per keycode from min_keycode
  std::uint8_t keysyms_per_keycode = 0;
  std::uint8_t min_keycode = 0;
};

std::expected<KeyboardMap, base::Error> read_keyboard_map(xcb_connection_t* conn);

// Keycodes whose row holds any of `keysyms`, ascending.
std::vector<std::uint8_t> keycodes_for_keysyms(const KeyboardMap& map,
                                               std::span<const std::uint32_t> keysyms);

// The keyboard as one QueryKeymap saw it: bit k of the vector is keycode k.
struct KeyState {
  std::array<std::uint8_t, 32> bits{};
  // Whether any of `keycodes` is down (false for an empty list).
  bool any_down(std::span<const std::uint8_t> keycodes) const;
};

std::expected<KeyState, base::Error> read_key_state(xcb_connection_t* conn);

// Whether any of `keycodes` is down now.
std::expected<bool, base::Error> keys_down(xcb_connection_t* conn,
                                           std::span<const std::uint8_t> keycodes);

}  // namespace talvo::platform
