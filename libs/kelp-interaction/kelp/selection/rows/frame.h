#pragma once
// The rows' part of a window's selection work in the frame: the stacks'
// visible rows before the commit, the kept rows after it, and the keys that
// select all and copy when the selection reaches rows that are not built.

#include <optional>
#include <string>

#include "kelp/runtime/virtual/row_window.h"
#include "kelp/selection/rows/collect.h"
#include "kelp/selection/rows/store.h"

namespace kelp::runtime {
struct SelectionRequest;
}  // namespace kelp::runtime
namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection::rows {

// The scroll records the window's commit keeps; none without them.
const runtime::virtual_window::Scrolls* scrolls_of(window_state::WindowState& rt);

// The visible rows of every stack, told to their handlers when they change.
bool refresh_windows(window_state::WindowState& rt);

// After a commit or a request: each stack keeps the rows of the selection's
// ends, and when the selection reaches rows that are not built its shared
// value is collected across them.
void upkeep(window_state::WindowState& rt);

// Records the rows between the selection's ends in a stack; true when text
// in one of them changed since it was recorded (the selection must end).
bool rows_changed(window_state::WindowState& rt);

// The selection's ends resolve and reach rows that are not built: the rows
// then hold the selection, and the live-only checks must not drop it.
bool ends_in_rows(window_state::WindowState& rt);

// What lies between the selection's ends differs from what it held when the
// selection settled (texts between them, the rows of a stack they span), or
// an end no longer resolves: the selection must end.
bool content_changed(window_state::WindowState& rt);

// Select-all and copy where the rows decide; none leaves the key to the
// live-only commands.
std::optional<std::string> select_all(window_state::WindowState& rt);
// The copy says whether it was cut at the copy or row limit.
std::optional<CopiedText> copy_text(window_state::WindowState& rt);

// A handler's request for a range or a whole element that names no live text:
// the rows outside the stacks' windows are searched. True when it selected.
bool request_in_rows(window_state::WindowState& rt, const runtime::SelectionRequest& r);

}  // namespace kelp::selection::rows
