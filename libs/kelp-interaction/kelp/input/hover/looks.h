#pragma once
// Hover and press looks: once per paint, after hover itself, every element
// with a hover or press style learns whether it is hover-active and pressed,
// and its "hover", "press" and "press-scale" values move toward the new goals.
// Hover activity follows hover groups (elements of one group light up
// together), hover boundaries (the innermost boundary under the pointer
// switches its ancestors off) and focus-within styles.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp_motion/store/store.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::input::hover {

struct StyleState {
  kelp_motion::Transition transition;
  std::uint32_t node = 0;
  commit::NodeId id = 0;
  bool on = false;
  bool changed = false;         // the goal differs from the hover value now or its goal, or the value is NaN
  bool ineligible_off = false;  // off only because the node takes no input
};

// The innermost hover boundary under the pointer.
std::optional<std::uint32_t> groups_under_pointer(const window_state::WindowState& rt);
// The hover group names under the pointer.
std::vector<std::string> group_set(const window_state::WindowState& rt);
std::optional<StyleState> style_state(const window_state::WindowState& rt, std::uint32_t node,
                                      const std::optional<std::string>& press_key,
                                      std::optional<std::uint32_t> boundary, const std::vector<std::string>& groups);
// The nodes whose hover look changes this frame for a reason other than
// taking no input; the hold check asks whether they move.
std::vector<std::uint32_t> changing_looks(const window_state::WindowState& rt);
// Runs the pass; `frozen` as hover computed it, or none to compute it here.
// True when a goal changed or an animation started.
bool update(window_state::WindowState& rt, std::optional<bool> frozen);

}  // namespace kelp::input::hover
