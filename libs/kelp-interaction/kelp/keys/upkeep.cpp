#include "kelp/keys/upkeep.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {

void after_apply(window_state::WindowState& rt) {
  ++rt.key_state.tree_generation;
  rt.key_state.key_up_listeners = std::any_of(rt.nodes.begin(), rt.nodes.end(), [](const commit::FlatNode& n) {
    return static_cast<bool>(input::node_facts::interaction_of(n).on_key_up);
  });
  focus::refresh_modal_mask(rt);
}

void before_paint(window_state::WindowState& rt) {
  input::exit_mask::build(rt);
  focus::refresh_modal_mask(rt);
}

}  // namespace kelp::keys
