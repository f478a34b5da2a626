/*
 * Acts as a second client of the X server, turning keysyms, pointer moves and button presses into
 * XTest requests and reading window properties back. Keysyms are looked up in the server's current
 * keymap on each press, so one bound a moment ago is found by the next. The injecting methods end
 * in a round trip: when they return, the server has handled the request, though the window's own
 * client may still have the event to read. A missing server, keymap or key is fatal.
 */
#include "kelp/platform/testing/fake_input.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "base/fatal.h"

namespace kelp::platform::testing {
namespace {

// xcb hands out replies allocated with malloc and owned by the caller, so they go back through
// free, not delete.
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// The server's keysyms: `per` of them for each of `count` keys from `min_keycode`.
struct KeyboardMap {
  xcb_keycode_t min_keycode = 0;
  int count = 0;
  int per = 0;
  Reply<xcb_get_keyboard_mapping_reply_t> reply;
  // Points into `reply`, so it is valid only while this map lives.
  const xcb_keysym_t* syms() const { return xcb_get_keyboard_mapping_keysyms(reply.get()); }
};

KeyboardMap keyboard_map(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!reply) base::fatal("fake input: no keyboard mapping");
  const int per = reply->keysyms_per_keycode;
  return {.min_keycode = setup->min_keycode, .count = count, .per = per, .reply = std::move(reply)};
}

}  // namespace

FakeInput::FakeInput() : connection_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(connection_) != 0) base::fatal("fake input: no X server");
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

FakeInput::~FakeInput() { xcb_disconnect(connection_); }

xcb_keycode_t FakeInput::keycode(std::uint32_t keysym) {
  const KeyboardMap map = keyboard_map(connection_);
  const xcb_keysym_t* syms = map.syms();
  for (int k = 0; k < map.count; ++k) {
    for (int i = 0; i < map.per; ++i) {
      // Rows are keys, columns their levels: with 7 keysyms a key and min_keycode 8, index 30 is k
      // = 4, i = 2, keycode 12. The level is dropped, so a caller after a shifted keysym has to
      // hold Shift itself.
      if (syms[k * map.per + i] == keysym) return static_cast<xcb_keycode_t>(map.min_keycode + k);
    }
  }
  base::fatal("fake input: no key for a keysym");
}

void FakeInput::bind(std::uint32_t keysym) {
  const KeyboardMap map = keyboard_map(connection_);
  const xcb_keysym_t* syms = map.syms();
  const int per = map.per;
  const auto carries_nothing = [&](int k) {
    for (int i = 0; i < per; ++i) {
      if (syms[k * per + i] != XCB_NO_SYMBOL) return false;
    }
    return true;
  };
  for (int k = 0; k < map.count * per; ++k) {
    if (syms[k] == keysym) return;
  }
  for (int k = map.count - 1; k >= 0; --k) {
    if (!carries_nothing(k)) continue;
    // Each level gets the keysym, so the key yields it whichever level the held modifiers select.
    const std::vector<xcb_keysym_t> levels(static_cast<std::size_t>(per), keysym);
    xcb_change_keyboard_mapping(connection_, 1, static_cast<xcb_keycode_t>(map.min_keycode + k),
                                static_cast<std::uint8_t>(per), levels.data());
    sync();
    return;
  }
  base::fatal("fake input: no free key");
}

void FakeInput::key(std::uint32_t keysym, bool pressed) {
  xcb_test_fake_input(connection_, pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode(keysym), XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  sync();
}

void FakeInput::tap(std::uint32_t keysym) {
  key(keysym, true);
  key(keysym, false);
}

void FakeInput::move_to(std::int16_t x, std::int16_t y) {
  xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, x, y, 0);
  sync();
}

void FakeInput::button(std::uint8_t button, bool pressed) {
  xcb_test_fake_input(connection_, pressed ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME,
                      XCB_NONE, 0, 0, 0);
  sync();
}

void FakeInput::send_delete_window(xcb_window_t window) {
  xcb_client_message_event_t e{};
  e.response_type = XCB_CLIENT_MESSAGE;
  e.format = 32;
  e.window = window;
  e.type = atom("WM_PROTOCOLS");
  e.data.data32[0] = atom("WM_DELETE_WINDOW");
  // With an empty event mask the server sends the event to the client that created the window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
  sync();
}

// The server handles one connection's requests in order, so the reply to this small query proves
// the earlier ones done; waiting for it also flushes them.
void FakeInput::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

xcb_atom_t FakeInput::atom(const std::string& name) {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string FakeInput::property(xcb_window_t window, const std::string& name) {
  // The length counts 4-byte units, so at most 256 KiB come back and a longer value is cut.
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection_, xcb_get_property(connection_, 0, window, atom(name), XCB_ATOM_ANY, 0, 1 << 16), nullptr));
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::uint32_t> FakeInput::words(xcb_window_t window, const std::string& name) {
  const std::string bytes = property(window, name);
  // Whole words only: 10 bytes give 2 words and the last 2 bytes are dropped.
  std::vector<std::uint32_t> out(bytes.size() / 4);
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

}  // namespace kelp::platform::testing
