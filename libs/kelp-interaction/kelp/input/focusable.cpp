/*
 * Decides whether a node may take focus by combining the node's own box, its chain of ancestors,
 * the modal mask and the exit state.
 */
#include "kelp/input/focusable.h"

#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/node_paint.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

bool ancestors_visible(const window_state::WindowState& rt, const commit::FlatNode& n) {
  for (std::optional<std::uint32_t> p = n.parent; p; p = node_facts::node_at(rt.nodes, *p).parent) {
    // Written as a negated comparison so that a NaN opacity also counts as invisible.
    if (!(paint_of(node_facts::node_at(rt.nodes, *p)).opacity > 0.0f)) return false;
  }
  return true;
}

}  // namespace

bool inside_modal(const window_state::WindowState& rt, std::uint32_t node) {
  // Without an active modal, or without a mask for it, nothing is excluded.
  if (!rt.key_state.focus.active_modal || !rt.input.modal) return true;
  const std::vector<std::uint8_t>& mask = *rt.input.modal;
  // A node past the end of the mask counts as outside the modal.
  return node < mask.size() && mask[node] != 0;
}

bool is_focusable(const window_state::WindowState& rt, std::uint32_t node) {
  const commit::FlatNode& n = node_facts::node_at(rt.nodes, node);
  if (!ancestors_visible(rt, n) || n.hidden) return false;
  if (!inside_modal(rt, node) || exit_mask::is_exiting(rt, node)) return false;
  return paint_of(n).opacity > 0.0f && n.width() > 0.0f && n.height() > 0.0f;
}

}  // namespace kelp::input
