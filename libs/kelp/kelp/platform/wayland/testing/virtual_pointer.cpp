/*
 * Drives a pointer on a Wayland compositor, over a connection of its own, through the wlroots
 * virtual pointer protocol. The constructor binds the seat and the manager and creates the device.
 * Each action sends its events and then ends them with a frame, whose roundtrip means the
 * compositor has processed the requests when the method returns.
 */
#include "kelp/platform/wayland/testing/virtual_pointer.h"

#include <wayland-client.h>

#include <cstring>
#include <stdexcept>

#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

namespace kelp::platform::wayland::testing {
namespace {

// Filled by the registry listener during the constructor's roundtrip; null marks a global that was
// not announced.
struct Found {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

const wl_registry_listener registry_listener{
    .global = [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
      auto* found = static_cast<Found*>(data);
      // Only the first seat announced is bound, so the pointer belongs to that one where there are
      // several.
      if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr) {
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        found->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
      }
    },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

}  // namespace

VirtualPointer::VirtualPointer(const std::string& display) {
  display_ = wl_display_connect(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("VirtualPointer: no compositor at " + display);
  Found found;
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &registry_listener, &found);
  // Needed before `found` is read: the announcements arrive only while this call dispatches
  // events.
  wl_display_roundtrip(display_);
  wl_registry_destroy(registry);
  seat_ = found.seat;
  manager_ = found.manager;
  if (manager_ == nullptr) throw std::runtime_error("VirtualPointer: the compositor offers no virtual pointers");
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, seat_);
  wl_display_roundtrip(display_);
}

// The device goes before the manager that made it, and the last roundtrip lets the compositor
// handle the removals before the connection closes.
VirtualPointer::~VirtualPointer() {
  if (pointer_ != nullptr) zwlr_virtual_pointer_v1_destroy(pointer_);
  if (manager_ != nullptr) zwlr_virtual_pointer_manager_v1_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

// Ends a group of events that belong together. `time_` is a counter, not a clock: events within a
// frame share one value, and the next frame's is one higher.
void VirtualPointer::frame() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  wl_display_roundtrip(display_);
  ++time_;
}

// The position is a fraction of the given extent: 400, 300 within 800 by 600 is the middle of the
// output area, whatever its real size.
void VirtualPointer::move_to(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, time_, x, y, width, height);
  frame();
}

// `code` is a Linux input event code such as BTN_LEFT. Press and release are separate calls, so a
// click takes two frames.
void VirtualPointer::button(std::uint32_t code, bool pressed) {
  zwlr_virtual_pointer_v1_button(pointer_, time_, code,
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  frame();
}

// Positive steps scroll down and negative ones up. Each step counts as 15 units of axis distance,
// so 2 steps send the value 30 with a discrete count of 2, and -1 sends -15 with -1.
void VirtualPointer::wheel(std::int32_t steps) {
  zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
  zwlr_virtual_pointer_v1_axis_discrete(pointer_, time_, WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15 * steps),
                                        steps);
  frame();
}

}  // namespace kelp::platform::wayland::testing
