#pragma once
// An input method of a test's own on a wlroots compositor: it learns when the
// focused window's text input is enabled and sends that window pre-edit and
// committed text, as a real input method does. It talks to the compositor on
// a connection of its own.

#include <cstdint>
#include <string>

struct wl_display;
struct wl_seat;
struct zwp_input_method_manager_v2;
struct zwp_input_method_v2;

namespace kelp::platform::wayland::testing {

class InputMethod {
 public:
  // Throws when the compositor offers no input methods.
  explicit InputMethod(const std::string& display);
  ~InputMethod();
  InputMethod(const InputMethod&) = delete;
  InputMethod& operator=(const InputMethod&) = delete;

  // Reads what the compositor sent meanwhile; true while a text input is active.
  bool active();
  // Each sends its text and commits it; the compositor forwards it to the text input.
  void preedit(const std::string& text, std::int32_t cursor_begin, std::int32_t cursor_end);
  void commit(const std::string& text);

  // Listener state, written by the compositor's events.
  bool active_ = false;
  bool pending_active_ = false;
  std::uint32_t done_ = 0;  // the serial a commit must carry

 private:
  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwp_input_method_manager_v2* manager_ = nullptr;
  zwp_input_method_v2* method_ = nullptr;
};

}  // namespace kelp::platform::wayland::testing
