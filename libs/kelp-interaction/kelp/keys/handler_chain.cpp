/*
 * Climbs the parent links from a start node and gathers the key handlers it meets, nearest first,
 * ending the climb at the first node that must not receive keys.
 */
#include "kelp/keys/handler_chain.h"
#include "kelp/input/focusable.h"

#include "kelp/commit/flat_node.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {
namespace {

bool stops_walk(const window_state::WindowState& rt, std::uint32_t i) {
  return rt.nodes[i].hidden || !input::inside_modal(rt, i) || input::exit_mask::is_exiting(rt, i);
}

}  // namespace

std::vector<el::KeyHandler> key_handler_chain(const window_state::WindowState& rt, std::uint32_t node) {
  std::vector<el::KeyHandler> chain;
  for (std::optional<std::uint32_t> at = node; at; at = rt.nodes[*at].parent) {
    input::node_facts::node_at(rt.nodes, *at);  // a position past the list stops the program
    // Breaks instead of skipping: ancestors above a blocked node get nothing, while handlers
    // already gathered below it stay.
    if (stops_walk(rt, *at)) break;
    const el::KeyHandler& h = input::node_facts::interaction_of(rt.nodes[*at]).on_key;
    if (!h) continue;
    if (chain.empty()) chain.reserve(4);
    chain.push_back(h);
  }
  return chain;
}

}  // namespace kelp::keys
