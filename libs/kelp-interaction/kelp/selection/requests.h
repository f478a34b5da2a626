#pragma once
// A handler's selection request, applied by the frame: a byte range of one
// text, everything selectable inside one element, or no selection. The
// element is the first live node whose key path is the request's key or
// that the key names (its last segment the node's own key, the earlier ones
// its keyed ancestors'). A request that names nothing selectable changes nothing.

#include <optional>

#include "kelp/runtime/tx_requests.h"
#include "kelp/selection/notices.h"
#include "kelp/selection/selectable.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::selection {

// The first live node that the key names.
std::optional<std::uint32_t> find_requested(const input::HitView& v, std::string_view key);

// Sets the selection state as asked; true when it changed the state.
bool apply_to(const input::HitView& v, window_state::SelectionState& s, const runtime::SelectionRequest& r);

// The frame's entry: applies the request to the window's nodes; a silent
// request runs the change notices at once and drops them, so no handler
// hears of the change; `listening` names the nodes that listen.
void apply_request(window_state::WindowState& rt, const runtime::SelectionRequest& r, bool silent,
                   const Listening& listening);

}  // namespace kelp::selection
