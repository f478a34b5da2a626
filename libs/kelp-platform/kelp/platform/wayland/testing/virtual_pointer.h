#pragma once
// A pointer device of a test's own on a wlroots compositor (which has no input
// devices when headless): moves, presses and wheel turns as a real mouse
// sends them. It talks to the compositor on a connection of its own.

#include <cstdint>
#include <string>

struct wl_display;
struct wl_seat;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace kelp::platform::wayland::testing {

class VirtualPointer {
 public:
  // Throws when the compositor offers no virtual pointers.
  explicit VirtualPointer(const std::string& display);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  // Each sends one pointer frame and waits until the compositor handled it.
  void move_to(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
  void button(std::uint32_t code, bool pressed);
  // Wheel steps on the vertical axis; positive turns it down.
  void wheel(std::int32_t steps);

 private:
  void frame();

  wl_display* display_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  std::uint32_t time_ = 1;
};

}  // namespace kelp::platform::wayland::testing
