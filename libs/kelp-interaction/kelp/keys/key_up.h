#pragma once
// Key releases reach the `on_key_up` handlers separately from presses. A
// release goes first to the element that had the focus when its key went
// down (even when the focus has moved since), then to the element focused
// now; releases of keys typed into an input-method composition are
// swallowed, as are releases that nobody can receive while the window is
// idle. The text of a swallowed or dropped release is zero-filled.

#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::gesture {

// Every key press that is not a modifier key (the input dispatch calls it
// before the key dispatch).
void note_key_down(window_state::WindowState& rt, bool repeat);

// A release from the window host: queued behind waiting input, dropped when
// the window is idle and nothing listens, else queued unless it is swallowed.
// True when it was queued.
bool queue_key_up(window_state::WindowState& rt, el::KeyEvent release);

// Delivers a release to the remembered and the focused element and their
// ancestors (or, when neither gives a candidate, to every listener from the
// last node back). Logs "key-up [redacted]" for a secure field, else "key-up "
// and the key. True when a handler took it.
bool dispatch_key_up(window_state::WindowState& rt, const el::KeyEvent& release, runtime::Tx& tx);

// Zero-fills the text a key carries.
void wipe_key(el::KeyEvent& event);

}  // namespace kelp::gesture
