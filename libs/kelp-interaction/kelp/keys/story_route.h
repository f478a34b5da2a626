#pragma once
// The route of a key the playground presses on its staged story: it reaches
// the stage even while an element of the playground's own chrome holds the
// focus, and that focus comes back afterwards unless the story moved it.

#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

// Never an auto-repeat. Without an open playground, the ordinary key dispatch.
bool dispatch_story_key(window_state::WindowState& rt, const el::KeyEvent& key, runtime::Tx& tx);

}  // namespace kelp::keys
