#pragma once
// Answers the element-at-point queries that handlers queued on a transaction,
// against what the window's last paint left: where each node was drawn, in
// which order, how opaque, and whether it is leaving. Every query hears back
// once, with the topmost element under its point or with no element.

#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// Queries that the replies queue wait in the window's pending transaction.
void answer_point_queries(window_state::WindowState& rt, runtime::Tx& tx);

}  // namespace kelp::input
