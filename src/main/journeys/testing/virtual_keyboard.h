#pragma once
// A keyboard of the test's own on a wlroots compositor, there for the whole
// run as a user's keyboard is: one device with the US layout, whose keys are
// pressed and released one by one, the modifiers following what is held. (A
// keyboard made anew for every few keys would come and go under the focused
// window.) It talks to the compositor on a connection of its own.

#include <cstdint>
#include <string>
#include <string_view>

struct wl_display;
struct wl_seat;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace talvo::journeys::testing {

class VirtualKeyboard {
 public:
  // Throws when the compositor offers no virtual keyboards.
  explicit VirtualKeyboard(const std::string& display);
  ~VirtualKeyboard();
  VirtualKeyboard(const VirtualKeyboard&) = delete;
  VirtualKeyboard& operator=(const VirtualKeyboard&) = delete;

  // Presses or releases the key that types `keysym` (Shift held around it
  // where the layout puts it on the shifted level); returns once the
  // compositor has handled it. False when no key of the layout types it.
  bool key(std::uint32_t keysym, bool pressed);
  // Types each character key by key, at a fast typist's pace.
  bool type(std::string_view text);

 private:
  void send(std::uint32_t evdev_code, bool pressed);

  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwp_virtual_keyboard_manager_v1* manager_ = nullptr;
  zwp_virtual_keyboard_v1* keyboard_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::uint32_t time_ = 1;
};

}  // namespace talvo::journeys::testing
