#pragma once
// Two queueing operations the window hosts use besides the key entry: an
// auto-repeated logical key press, and the end of an input-method composition
// when the window loses focus. Neither dispatches; the events wait for the
// next frame's input step in arrival order.

#include <cstdint>

#include "kelp/el/key.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The `word` of a queued key event that is the auto-repeat of a held key.
inline constexpr std::uint64_t kKeyRepeatWord = 1;

// Queues the key as an auto-repeat (word `kKeyRepeatWord`). Unlike a first
// press it dismisses no tooltip and never ends a drag, not even for Escape.
void queue_key_repeat(window_state::WindowState& rt, el::KeyEvent key);

// Queues an empty pre-edit for the focused field and asks the host to bring
// its input method up to date.
void queue_ime_reset(window_state::WindowState& rt);

}  // namespace kelp::input
