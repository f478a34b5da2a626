/*
 * Turns key paths into positions in `rt.nodes`, the frame's flat node list, and reads a few
 * window-wide values for the input routes. Indices and pointers returned here refer to that
 * vector, so they hold only until it changes.
 */
#include "kelp/input/dispatch/lookup.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/hit.h"
#include "kelp/input/view.h"
#include "kelp/runtime/reads/elements.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {

std::optional<std::uint32_t> live_index(const window_state::WindowState& rt, std::string_view key) {
  return hit::find_by_key(hit_view(rt), key);
}

const commit::FlatNode* live_node(const window_state::WindowState& rt, std::string_view key) {
  const std::optional<std::uint32_t> i = live_index(rt, key);
  return i ? &rt.nodes[*i] : nullptr;
}

const el::Handlers& handlers_of(const commit::FlatNode& node) {
  return node.handlers ? *node.handlers : el::Handlers::empty();
}

std::optional<std::uint32_t> root_element(const window_state::WindowState& rt) {
  std::optional<std::size_t> staged;
  // The staged root counts only while the playground record is open; otherwise `frame_root` gets
  // no staged index.
  if (rt.playground_live && rt.playground_live->open()) staged = rt.playground_live->record.root_node;
  const std::optional<std::size_t> root = runtime::frame_root(rt.nodes, staged);
  // The index is checked against the current list, since a staged one comes from the playground's
  // record.
  if (!root || *root >= rt.nodes.size()) return std::nullopt;
  return static_cast<std::uint32_t>(*root);
}

void trace(window_state::WindowState& rt, std::string_view line) { rt.services.timing->log_interaction(rt, line); }

double clock_now(const window_state::WindowState& rt) { return rt.clock; }

std::optional<std::uint32_t> gesture_node(const window_state::WindowState& rt, std::string_view key) {
  const HitView v = hit_view(rt);
  // An ineligible match doesn't end the scan: if nodes 3 and 7 share the key and 3 is ineligible,
  // the answer is 7.
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i)
    if (rt.nodes[i].key_path == key && hit::eligible(v, i)) return i;
  return std::nullopt;
}

}  // namespace kelp::input
