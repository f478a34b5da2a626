#pragma once
// Hover: which elements the pointer is over, and telling them. The hovered set
// is every `on_hover_change` listener whose region holds the pointer; the
// hover target is the one element a press would reach, told through
// `on_hover`. Elements may ask that an enter or a leave is told only after it
// lasted a while. While content moves under a still pointer hover is held,
// so sliding content does not flash hover states. Hover only queues events;
// the dispatch calls the handlers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/shape.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::hover {

struct Listeners {
  std::vector<std::string> keys;       // the new hovered set, in paint order
  std::vector<std::uint32_t> entered;  // nodes not hovered before
};

// The hovered set at the pointer; none when nothing listens.
std::optional<Listeners> listeners(const window_state::WindowState& rt);
// Whether the node or an ancestor is being moved by motion.
bool is_moving(const window_state::WindowState& rt, std::uint32_t node);
// The hold check: content moves under a still pointer. `looks` are the nodes
// whose hover look changes; none: worked out here.
bool moving_under_pointer(const window_state::WindowState& rt, std::optional<std::uint32_t> hit,
                          const std::optional<Listeners>& l,
                          std::optional<std::vector<std::uint32_t>> looks = std::nullopt);
void dispatch_changes(window_state::WindowState& rt, std::vector<std::string> new_keys, bool frozen);
// Tells one delayed element now.
void notify(window_state::WindowState& rt, const std::string& key, bool entered);
// The full re-evaluation after paint; answers whether hover is held.
bool after_paint(window_state::WindowState& rt, el::Point p);
// The hovered set only, after a release or a leave.
void refresh(window_state::WindowState& rt);
// A node unmounts: an element that was told it is hovered still hears its leave.
void forget_key(window_state::WindowState& rt, const commit::FlatNode& removed);
// The window lost the focus: pending changes go, told elements are left.
void window_blurred(window_state::WindowState& rt);

}  // namespace kelp::input::hover

namespace kelp::input::motion {

// Whether any motion that moves content is running.
bool any_active(const window_state::WindowState& rt);

}  // namespace kelp::input::motion
