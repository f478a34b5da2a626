#pragma once
// The focused element's raw-key handler: it hears each key word before the
// logical key is dispatched, and the reset word when its element loses focus.

#include <optional>

#include "kelp/input/keyboard/key_input.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The live-only outcome of a key dispatch is empty until a handler takes the
// key. A stage that took the key hands the live-only mark of its transaction
// to `outcome`, unless an earlier stage set the outcome to false.
void take_outcome(std::optional<bool>& outcome, bool handled, const runtime::Tx& own);

// Calls the raw-key handler of the focused element (the first live node with
// the focused key that is not hidden) with a fresh transaction carrying the
// word's repeat flag, then appends that transaction to `tx`. Handled: an
// `outcome` that is not false takes the handler's live-only mark; not handled:
// the mark is cleared before the append. Without focus, node or handler
// nothing runs and the answer is false.
bool raw_key_handler(window_state::WindowState& rt, const KeyInput& word, runtime::Tx& tx,
                     std::optional<bool>& outcome);

}  // namespace kelp::input
