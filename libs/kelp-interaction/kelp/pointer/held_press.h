#pragma once
// A press held still: the timer a press arms for an element that listens for
// held presses, and the event it turns into when it comes due.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelp/el/handlers.h"
#include "kelp/runtime/events/input_event.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::pointer {

// Arms the held-press timer of the element a press is on: only while the
// press on `key` is held. Replaces an earlier timer; the due time wakes the
// window once.
void arm_press_timer(window_state::WindowState& rt, const std::string& key, std::uint64_t secs, std::uint32_t nanos);

// The press step's arming for an element that listens for held presses.
void arm_held_press(window_state::WindowState& rt, const std::string& key, const el::Handlers& h);

// The event of a held press that came due: none when the press ended, went to
// another element, or its element is gone or leaving.
std::optional<runtime::InputEvent> held_press_event(window_state::WindowState& rt, std::string_view key);

}  // namespace kelp::pointer
