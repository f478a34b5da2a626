#pragma once
// What the window host asks of the platform's input method after each step:
// whether composed text may come in, and where the input method puts its
// window (the focused field's caret, as the last paint found it).

#include <array>
#include <optional>

#include "kelp/input/queue.h"
#include "kelp/platform/events.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::windows {

struct InputMethodWanted {
  bool allowed = false;
  std::optional<std::array<float, 4>> area;  // x, y, width, height in window points
  bool operator==(const InputMethodWanted&) const = default;
};

// Input-method input is allowed while the window has the focus, a text-input
// area is set and the focused field, if any, is not secure.
InputMethodWanted input_method_wanted(window_state::WindowState& rt, bool window_focused);

// The runtime's event for a platform input-method event: pre-edits and
// commits one to one; a disabled input method ends the composition (an empty
// pre-edit); none for an enabled one, which changes nothing in a field.
std::optional<input::ImeEvent> runtime_ime_event(const platform::ImeEvent& event);

// Reads and clears the runtime's input-method refresh flag.
bool take_input_method_refresh(window_state::WindowState& rt);

}  // namespace kelp::windows
