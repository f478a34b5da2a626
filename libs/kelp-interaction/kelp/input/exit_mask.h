#pragma once
// Whether a node is leaving: it, or an ancestor, plays its exit animation.
// Leaving nodes are drawn but take no focus, keys, pointer input or part in
// selection and scrolling. The answers for all nodes are cached once per
// paint; a tree apply (or a changed node count) makes the cache stale, and
// until the next build every question walks the ancestors.

#include <cstdint>
#include <span>

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::commit {
struct FlatNode;
}  // namespace kelp::commit

namespace kelp::input::exit_mask {

// `node` must be below the node count.
bool is_exiting(const window_state::WindowState& rt, std::uint32_t node);

// The same question for node `node` of a list that is not the runtime's (the
// retained list while a commit holds it), asked of the runtime's scene
// without the cache.
bool is_exiting_in(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes, std::uint32_t node);

// Fills the cache from the current nodes and scene (the paint pass, before it paints).
void build(window_state::WindowState& rt);

}  // namespace kelp::input::exit_mask
