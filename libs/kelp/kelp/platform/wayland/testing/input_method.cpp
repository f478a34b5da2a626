/*
 * Plays the part of an input method towards a Wayland compositor, over a connection of its own.
 * The constructor finds the seat and the manager in the registry and creates the input method
 * object; listener callbacks then track activation and count the compositor's done events. That
 * count is the serial each outgoing commit carries. No thread reads the connection: events are
 * dispatched only in the roundtrips made by the methods themselves.
 */
#include "kelp/platform/wayland/testing/input_method.h"

#include <wayland-client.h>

#include <cstring>
#include <stdexcept>

#include <input-method-unstable-v2-client-protocol.h>

namespace kelp::platform::wayland::testing {
namespace {

// Collects what the registry announces during the constructor's roundtrip; a member stays null if
// its global is not offered.
struct Found {
  wl_seat* seat = nullptr;
  zwp_input_method_manager_v2* manager = nullptr;
};

const wl_registry_listener registry_listener{
    .global = [](void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
      auto* found = static_cast<Found*>(data);
      // With several seats the first one announced is kept and the others are not bound.
      if (std::strcmp(interface, wl_seat_interface.name) == 0 && found->seat == nullptr) {
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
      } else if (std::strcmp(interface, zwp_input_method_manager_v2_interface.name) == 0) {
        found->manager = static_cast<zwp_input_method_manager_v2*>(
            wl_registry_bind(registry, name, &zwp_input_method_manager_v2_interface, 1));
      }
    },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

// The listener is registered with the object's `this` as user data, which makes this cast valid.
InputMethod& of(void* data) { return *static_cast<InputMethod*>(data); }

// Activation is double-buffered like the rest of the state: it applies on done.
const zwp_input_method_v2_listener method_listener{
    .activate = [](void* data, zwp_input_method_v2*) { of(data).pending_active_ = true; },
    .deactivate = [](void* data, zwp_input_method_v2*) { of(data).pending_active_ = false; },
    .surrounding_text = [](void*, zwp_input_method_v2*, const char*, std::uint32_t, std::uint32_t) {},
    .text_change_cause = [](void*, zwp_input_method_v2*, std::uint32_t) {},
    .content_type = [](void*, zwp_input_method_v2*, std::uint32_t, std::uint32_t) {},
    .done =
        [](void* data, zwp_input_method_v2*) {
          // After activate alone `active_` is still false; the done event that follows makes it
          // true and raises `done_` from 0 to 1. `done_` must count each done event, because the
          // compositor compares it with its own count when a commit arrives.
          InputMethod& m = of(data);
          m.active_ = m.pending_active_;
          ++m.done_;
        },
    .unavailable = [](void*, zwp_input_method_v2*) {},
};

}  // namespace

InputMethod::InputMethod(const std::string& display) {
  display_ = wl_display_connect(display.c_str());
  if (display_ == nullptr) throw std::runtime_error("InputMethod: no compositor at " + display);
  Found found;
  wl_registry* registry = wl_display_get_registry(display_);
  wl_registry_add_listener(registry, &registry_listener, &found);
  // The globals are delivered within this roundtrip, so `found` is complete afterwards. The
  // registry is destroyed before `found` goes out of scope, as its listener points to it.
  wl_display_roundtrip(display_);
  wl_registry_destroy(registry);
  seat_ = found.seat;
  manager_ = found.manager;
  if (manager_ == nullptr) throw std::runtime_error("InputMethod: the compositor offers no input methods");
  method_ = zwp_input_method_manager_v2_get_input_method(manager_, seat_);
  zwp_input_method_v2_add_listener(method_, &method_listener, this);
  // Makes the compositor process the creation and dispatches events it has already sent in reply.
  wl_display_roundtrip(display_);
}

InputMethod::~InputMethod() {
  if (method_ != nullptr) zwp_input_method_v2_destroy(method_);
  if (manager_ != nullptr) zwp_input_method_manager_v2_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  // Waits until the compositor has handled the destroy requests, which disconnecting alone would
  // not ensure.
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

// Dispatches waiting events first, so the answer reflects the compositor's state at the time of
// the call.
bool InputMethod::active() {
  wl_display_roundtrip(display_);
  return active_;
}

// The cursor positions are byte offsets into the UTF-8 text, and -1 for both hides the cursor. The
// string is only pending until the commit request applies it.
void InputMethod::preedit(const std::string& text, std::int32_t cursor_begin, std::int32_t cursor_end) {
  zwp_input_method_v2_set_preedit_string(method_, text.c_str(), cursor_begin, cursor_end);
  zwp_input_method_v2_commit(method_, done_);
  wl_display_roundtrip(display_);
}

void InputMethod::commit(const std::string& text) {
  zwp_input_method_v2_commit_string(method_, text.c_str());
  // Applies the pending string under the latest serial; without this request the text would not
  // take effect.
  zwp_input_method_v2_commit(method_, done_);
  wl_display_roundtrip(display_);
}

}  // namespace kelp::platform::wayland::testing
