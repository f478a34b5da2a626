#pragma once
// The traced view of a window's pop-up menus, for traces and tooling: the
// menu at the front of the queue with whether it is shown, where it is
// anchored and how many wait behind it.

#include <optional>

#include "json/value.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::popup {

// None while no menu is queued. Otherwise the front menu's items (and its
// selected id), with "open", "anchor" ({"x", "y"}, a coordinate that is not
// finite written as null; or {"key"}) and "queued".
std::optional<json::Value> trace_state(const window_state::WindowState& rt);

}  // namespace kelp::popup
