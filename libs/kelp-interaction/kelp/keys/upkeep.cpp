#include "kelp/keys/upkeep.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::window_state {

bool has_dismiss_handler(const commit::FlatNode& n) {
  const auto& dismiss = input::handlers_of(n).on_dismiss;
  return dismiss && dismiss->fn;
}

bool hears_key_up(const commit::FlatNode& n) {
  return static_cast<bool>(input::node_facts::interaction_of(n).on_key_up);
}

}  // namespace kelp::window_state

namespace kelp::keys {

void after_apply(window_state::WindowState& rt) {
  window_state::KeyState& keys = rt.key_state;
  ++keys.tree_generation;
  keys.key_up_listeners =
      !keys.key_up_nodes.of(rt.nodes, rt.commit_generation, &rt.node_succession, keys.tree_generation).empty();
  focus::refresh_modal_mask(rt);
}

void before_paint(window_state::WindowState& rt) {
  input::exit_mask::build(rt);
  focus::refresh_modal_mask(rt);
}

}  // namespace kelp::keys
