#pragma once
// The rows a virtual stack's viewport shows, kept in step with scrolling: each
// frame the visible rows of every stack are worked out from its viewport's
// offset, and a change is told to the stack's `on_visible_rows` handler
// through one pending event per stack. And whether a stack's built rows
// still cover its viewport.

#include <string_view>

#include "kelp/runtime/virtual/row_window.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::window {

// Works out the visible rows of every live stack with an `on_visible_rows`
// handler; a change is stored and queued as a `visible_rows` event that
// replaces the stack's event still pending. True when some stack changed.
// Entries of stacks that are gone are dropped.
bool refresh_visible_rows(window_state::WindowState& rt, const runtime::virtual_window::Scrolls& scrolls, runtime::virtual_window::Requested& requested);

// Whether the stack at `path` is live and its built rows no longer cover its
// viewport; false when the stack, its viewport or the scroll record is missing.
bool virtual_row_for_key(const window_state::WindowState& rt, const runtime::virtual_window::Scrolls& scrolls, std::string_view path,
                   const runtime::virtual_list::VirtualStackState& state);

// Whether some stack's built rows no longer cover its viewport (the test above,
// stack by stack); `builder_only` asks only the stacks whose rows come from a
// row builder.
bool any_needs_rows(const window_state::WindowState& rt, const runtime::virtual_window::Scrolls& scrolls, bool builder_only);

}  // namespace kelp::window
