/*
 * Answers whether a node is leaving, either from flags that build computes for the whole node list
 * or by walking up the parents. is_exiting uses the flags while they match the current tree and
 * walks otherwise, so both ways must give the same answer.
 */
#include "kelp/input/exit_mask.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input::exit_mask {
namespace {

bool own_leaving(const window_state::WindowState& rt, const commit::FlatNode& n) {
  const kelp_motion::Scene* scene = rt.motion.get();
  return scene != nullptr && scene->node_count() != 0 && scene->presence_state(n.id).first == kelp_motion::Leaving;
}

// The size check also keeps the index into flags in range.
bool cache_current(const window_state::WindowState& rt) {
  const window_state::ExitMask& m = rt.key_state.exit_mask;
  return m.valid && m.generation == rt.key_state.tree_generation && m.flags.size() == rt.nodes.size();
}

// Starts with the node itself and stops at the first leaving one, or after the root.
bool walk(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes, std::uint32_t node) {
  std::optional<std::uint32_t> at = node;
  while (at) {
    const commit::FlatNode& n = node_facts::node_at(nodes, *at);
    if (own_leaving(rt, n)) return true;
    at = n.parent;
  }
  return false;
}

}  // namespace

bool is_exiting(const window_state::WindowState& rt, std::uint32_t node) {
  node_facts::node_at(rt.nodes, node);  // a position past the list stops the program
  if (cache_current(rt)) return rt.key_state.exit_mask.flags[node] != 0;
  return walk(rt, rt.nodes, node);
}

bool is_exiting_in(const window_state::WindowState& rt, std::span<const commit::FlatNode> nodes, std::uint32_t node) {
  return walk(rt, nodes, node);
}

void build(window_state::WindowState& rt) {
  window_state::ExitMask& m = rt.key_state.exit_mask;
  // Invalid until the flags are complete, so a half-filled mask is never taken as current.
  m.valid = false;
  m.flags.assign(rt.nodes.size(), 0);
  // Without a leaving node in the scene no node is exiting: the scene is asked once,
  // not once per node.
  const kelp_motion::Scene* scene = rt.motion.get();
  if (scene == nullptr || scene->leaving_count() == 0) {
    m.generation = rt.key_state.tree_generation;
    m.valid = true;
    return;
  }
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    bool parent_leaving = false;
    if (n.parent) {
      const std::uint32_t p = *n.parent;
      node_facts::node_at(rt.nodes, p);
      // A parent earlier in the list already has its flag, which covers its own ancestors: node 5
      // under node 2 just reads flags[2]. A parent that comes later has no flag yet and is walked.
      parent_leaving = p < i ? m.flags[p] != 0 : walk(rt, rt.nodes, p);
    }
    m.flags[i] = parent_leaving || own_leaving(rt, n) ? 1 : 0;
  }
  m.generation = rt.key_state.tree_generation;
  m.valid = true;
}

}  // namespace kelp::input::exit_mask
