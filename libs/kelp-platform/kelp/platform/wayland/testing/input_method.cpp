/*
 * Acts as an input method so a test can compose text into whichever window has an enabled text
 * input. The compositor's events arrive through the listener, which writes the object's public
 * state, while the sending methods queue a request and commit it with the current serial. Nothing
 * else reads this connection, so the methods do a roundtrip themselves: it flushes what was queued
 * and runs the listener for what came back.
 */
#include "kelp/platform/wayland/testing/input_method.h"

#include <wayland-client.h>

#include <input-method-unstable-v2-client-protocol.h>

#include "kelp/platform/wayland/testing/seat_client.h"

namespace kelp::platform::wayland::testing {
namespace {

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
          // The serial counts done events, because a commit must carry the number of them received
          // so far. After activate and done, for example, active_ is true and done_ is one higher.
          InputMethod& m = of(data);
          m.active_ = m.pending_active_;
          ++m.done_;
        },
    .unavailable = [](void*, zwp_input_method_v2*) {},
};

}  // namespace

InputMethod::InputMethod(const std::string& display) {
  const SeatClient client =
      connect_seat_client(display, zwp_input_method_manager_v2_interface, "InputMethod", "input methods");
  display_ = client.display;
  seat_ = client.seat;
  manager_ = static_cast<zwp_input_method_manager_v2*>(client.manager);
  method_ = zwp_input_method_manager_v2_get_input_method(manager_, seat_);
  zwp_input_method_v2_add_listener(method_, &method_listener, this);
  // The first roundtrip gets the registration to the compositor and handles events it has already
  // sent in reply.
  wl_display_roundtrip(display_);
}

InputMethod::~InputMethod() {
  if (method_ != nullptr) zwp_input_method_v2_destroy(method_);
  if (manager_ != nullptr) zwp_input_method_manager_v2_destroy(manager_);
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

bool InputMethod::active() {
  wl_display_roundtrip(display_);
  return active_;
}

// The cursor bounds are byte offsets into the UTF-8 text: 0 and 3 over "かな" cover its first
// character, which takes three bytes.
void InputMethod::preedit(const std::string& text, std::int32_t cursor_begin, std::int32_t cursor_end) {
  zwp_input_method_v2_set_preedit_string(method_, text.c_str(), cursor_begin, cursor_end);
  zwp_input_method_v2_commit(method_, done_);
  wl_display_roundtrip(display_);
}

void InputMethod::commit(const std::string& text) {
  zwp_input_method_v2_commit_string(method_, text.c_str());
  zwp_input_method_v2_commit(method_, done_);
  wl_display_roundtrip(display_);
}

}  // namespace kelp::platform::wayland::testing
