/*
 * Drives a virtual mouse over its own connection. The public calls queue their events and end in
 * frame(), which closes the group and waits for the compositor, so a test can look at the effect
 * as soon as the call returns.
 */
#include "kelp/platform/wayland/testing/virtual_pointer.h"

#include <wayland-client.h>

#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

#include "kelp/platform/wayland/testing/seat_client.h"

namespace kelp::platform::wayland::testing {
VirtualPointer::VirtualPointer(const std::string& display) {
  const SeatClient client =
      connect_seat_client(display, zwlr_virtual_pointer_manager_v1_interface, "VirtualPointer", "virtual pointers");
  display_ = client.display;
  seat_ = client.seat;
  manager_ = static_cast<zwlr_virtual_pointer_manager_v1*>(client.manager);
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
  wl_display_roundtrip(display_);
}

// Objects go in reverse order of creation, and the roundtrip lets the compositor handle their
// removal before the connection closes.
VirtualPointer::~VirtualPointer() {
  if (pointer_ != nullptr) zwlr_virtual_pointer_v1_destroy(pointer_);
  if (manager_ != nullptr) zwlr_virtual_pointer_manager_v1_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

// Events of one frame share a timestamp; advancing it afterwards keeps successive frames apart in
// time.
void VirtualPointer::frame() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  wl_display_roundtrip(display_);
  ++time_;
}

// The position is relative to the given extent: 400, 300 in 800 x 600 is the middle of the output.
void VirtualPointer::move_to(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, time_, x, y, width, height);
  frame();
}

void VirtualPointer::button(std::uint32_t code, bool pressed) {
  zwlr_virtual_pointer_v1_button(pointer_, time_, code,
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  frame();
}

// One step counts as 15 axis units, so -2 steps send -30 units with a discrete value of -2.
void VirtualPointer::wheel(std::int32_t steps) {
  zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
  zwlr_virtual_pointer_v1_axis_discrete(pointer_, time_, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15 * steps),
                                        steps);
  frame();
}

}  // namespace kelp::platform::wayland::testing
