#pragma once
// The interaction log and the key fallback on a window.

#include <functional>
#include <string>

#include "kelp/el/key.h"
#include "kelp/runtime/interaction/key_fallback.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::window {

// Input paths write their trace lines while this holds.
bool interaction_tracing(const window_state::WindowState& rt);

// Appends a line while a tooling trace takes the log, and hands it to the
// motion trace when one is attached.
void log_interaction(window_state::WindowState& rt, std::string line);

// The last stage of keyboard dispatch on the window (its hook, focused
// element and log). `key_up` delivers a modifier release nobody took.
bool key_fallback(window_state::WindowState& rt, const el::KeyEvent& event, el::Tx& tx, runtime::interaction::KeyMarks& marks,
                  const std::function<bool(const el::KeyEvent&, el::Tx&)>& key_up = nullptr);

}  // namespace kelp::window
