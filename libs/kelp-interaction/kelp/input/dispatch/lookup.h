#pragma once
// Small lookups the input routes share: the live node of a key path, a
// node's handler table, the window's root element, and trace lines.

#include <optional>
#include <string>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handlers.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input {

// The first live, not leaving node with this key path.
const commit::FlatNode* live_node(const window_state::WindowState& rt, std::string_view key);
std::optional<std::uint32_t> live_index(const window_state::WindowState& rt, std::string_view key);
// The live node of a key for wheel and gestures: the first with the key that
// is not leaving, not hidden and inside the modal.
std::optional<std::uint32_t> gesture_node(const window_state::WindowState& rt, std::string_view key);
// The node's handler table; the empty table when it has none.
const el::Handlers& handlers_of(const commit::FlatNode& node);
// The root element: the staged story's root while the playground shows one,
// else the node after the "kelp-frame" wrapper, else the first node.
std::optional<std::uint32_t> root_element(const window_state::WindowState& rt);
// A line for the interaction log while tracing is on.
void trace(window_state::WindowState& rt, std::string_view line);
// The runtime clock in seconds.
double clock_now(const window_state::WindowState& rt);

}  // namespace kelp::input
