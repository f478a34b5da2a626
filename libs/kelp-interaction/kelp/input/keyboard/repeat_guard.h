#pragma once
// The key-repeat guard: auto-repeats of an activation key (Enter, Space,
// NumpadEnter, Escape) are swallowed once the focus moved away from the
// element that received the press, so holding Enter on a button that opens a
// dialog does not press the dialog's default button too.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/key.h"
#include "kelp/window_state/key_down.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// Physical key codes the runtime compares against.
namespace key_code {
inline constexpr std::uint8_t enter = 57, space = 62, numpad_enter = 101, escape = 114;
}  // namespace key_code


bool is_modifier_code(std::optional<std::uint8_t> code);

// True when the press must be swallowed.
// A key without a physical code (`code` empty) is told apart by its logical key.
bool repeat_guard(window_state::WindowState& rt, std::optional<std::uint8_t> code, const el::KeyEvent* key,
                  bool repeat);

}  // namespace kelp::input
