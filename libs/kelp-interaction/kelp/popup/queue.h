#pragma once
// The pop-up menus of one window runtime: a first-in first-out queue of
// requests, opened one at a time. Whoever drives the window shows the open
// menu and answers it exactly once, with the picked item's id or a cancel;
// the runtime then runs the text-field action that goes with the pick, if
// any, and the request's own callback.

#include <expected>
#include <optional>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "kelp/runtime/tx.h"
#include "kelp/window_state/popup_state.h"

namespace kelp::popup {

struct NothingToOpen {};
struct OpenFailed {};
using OpenOutcome = std::variant<NothingToOpen, OpenFailed, window_state::OpenPopup>;

// Files the menus the transaction's handlers asked for, in filing order.
void take_requests(window_state::WindowState& rt, runtime::Tx& tx);

// Opens the front request. A failed one writes its reason to standard error
// and stays at the front, open, until the caller cancels it.
OpenOutcome open_menu(window_state::WindowState& rt);

// Answers the front request: a picked id, or a cancel without one. A pick of
// an id the menu lacks, or of a disabled item, fails and changes nothing.
std::expected<void, base::Error> apply_result(window_state::WindowState& rt, std::optional<std::string_view> id);

// Opens the next menu that can open, cancelling those that fail.
void pump(window_state::WindowState& rt);

}  // namespace kelp::popup
