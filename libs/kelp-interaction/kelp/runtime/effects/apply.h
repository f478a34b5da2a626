#pragma once
// Carries a handler transaction's requests into its window's runtime: the
// one road by which events, window operations, links, clipboard work,
// pop-up menus and file dialogs that handlers, update closures and window
// callbacks asked for reach the runtime. Every request it takes leaves its slot empty, so
// applying the same transaction again changes nothing; a request it refuses
// is answered through its own callback, never dropped.

#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::runtime::effects {

void apply(window_state::WindowState& rt, Tx& tx);

// One step of `apply`, which the frame driver also takes before each commit
// it runs between events: what handlers asked of the component playground
// applies without animation and waits in the window's playground for its
// next commit; a window without one drops it.
void take_playground_requests(window_state::WindowState& rt, Tx& tx);

}  // namespace kelp::runtime::effects
