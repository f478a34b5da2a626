/*
 * Swaps the state first, so the input service's effects run against the new one, then queues their
 * transaction for commit.
 */
#include "kelp/keys/replace_state.h"

#include <utility>

#include "kelp/window_state/window_state.h"

namespace kelp::keys {

void replace_state(window_state::WindowState& rt, std::unique_ptr<runtime::AppState> state) {
  runtime::Tx tx;
  rt.state = std::move(state);
  if (rt.services.input) rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  rt.needs_commit = true;
}

}  // namespace kelp::keys
