#pragma once
// The queueing operations the window hosts use besides the key entry: a key
// from the application or the tooling, an auto-repeated logical key press,
// and the end of an input-method composition when the window loses focus.
// None dispatches; the events wait for the next frame's input step in arrival
// order.

#include <cstdint>

#include "kelp/el/key.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The caller byte of a key the playground presses on the staged story: it is
// dispatched through the story's route (keys reach the stage, whatever of the
// playground's own chrome holds the focus).
inline constexpr std::uint8_t kToStoryByte = 1;

// A key from the application or the tooling. Any key dismisses a help
// tooltip; Escape during a drag ends the drag and is not queued. False when
// the key was not queued: it is handed back in `key` for the caller to wipe.
bool queue_event(window_state::WindowState& rt, el::KeyEvent&& key, std::uint8_t caller_byte);

// The `word` of a queued key event that is the auto-repeat of a held key.
inline constexpr std::uint64_t kKeyRepeatWord = 1;

// Queues the key as an auto-repeat (word `kKeyRepeatWord`). Unlike a first
// press it dismisses no tooltip and never ends a drag, not even for Escape.
void queue_key_repeat(window_state::WindowState& rt, el::KeyEvent key);

// Queues an empty pre-edit for the focused field and asks the host to bring
// its input method up to date.
void queue_ime_reset(window_state::WindowState& rt);

}  // namespace kelp::input
