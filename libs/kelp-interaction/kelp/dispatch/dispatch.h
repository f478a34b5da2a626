#pragma once
// The one place where queued input meets the element tree of the last
// commit. Each call takes one event: it finds the element the event names,
// calls the handler the element registered for that kind of event with the
// handler states and a fresh `Tx`, merges that `Tx` into the frame's pending
// one and answers whether a handler responded. An event whose element is gone
// or lacks the handler is dropped: nothing is merged and the answer is false.

#include "kelp/runtime/events/input_event.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::dispatch {

bool dispatch(window_state::WindowState& rt, runtime::InputEvent& event, runtime::Tx& pending);

// Whether events of this kind name the handler they call: only those follow
// the live-only rule (a handler that changed only live values commits nothing).
bool names_handler(runtime::EventKind kind);

}  // namespace kelp::dispatch
