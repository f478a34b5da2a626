#pragma once
// Replacing a runtime's application state from outside a handler (the
// tooling desktop after it computed a new state): the replacement behaves
// like a handler's change, so the frame's effects run and the next frame
// commits. The caller skips the call when the new state equals the current.

#include <memory>

namespace kelp::runtime {
class AppState;
}  // namespace kelp::runtime
namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

void replace_state(window_state::WindowState& rt, std::unique_ptr<runtime::AppState> state);

}  // namespace kelp::keys
