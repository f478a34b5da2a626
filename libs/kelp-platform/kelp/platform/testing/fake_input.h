#pragma once
// Input injected into the test's X server through XTest on a connection of
// its own, as a user's keyboard and mouse would deliver it, and the messages
// a window manager would send.

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::platform::testing {

class FakeInput {
 public:
  FakeInput();  // connects to DISPLAY
  ~FakeInput();
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  xcb_window_t root() const { return root_; }

  // Presses or releases the key that carries `keysym` (first found).
  void key(std::uint32_t keysym, bool pressed);
  void tap(std::uint32_t keysym);
  // Puts `keysym` on a key that carries nothing, when no key carries it yet
  // (the test server's keymap has no dead keys, for one).
  void bind(std::uint32_t keysym);
  void move_to(std::int16_t root_x, std::int16_t root_y);
  void button(std::uint8_t button, bool pressed);
  // What a window manager sends when the user closes the window.
  void send_delete_window(xcb_window_t window);
  // Waits until the server has handled everything sent so far.
  void sync();

  // A property of `window` as bytes (empty when absent).
  std::string property(xcb_window_t window, const std::string& name);
  std::vector<std::uint32_t> words(xcb_window_t window, const std::string& name);
  xcb_atom_t atom(const std::string& name);

 private:
  xcb_keycode_t keycode(std::uint32_t keysym);
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
};

}  // namespace kelp::platform::testing
