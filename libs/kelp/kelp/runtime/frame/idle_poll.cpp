// The application tick outside a frame: the window host runs it at its pacing
// deadline when no input waits, and asks for a drawn frame only when needed.

#include <algorithm>

#include "kelp/runtime/frame/clocks.h"
#include "kelp/runtime/frame/total_order.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

bool Runtime::idle_poll() {
  poll_skip.reset();
  poll_skipped = {};
  if (!on_virtual_time()) advance_clock(*this, 0.0);
  add_wake_deadlines(pending_tx.wakes, clock);
  pending_tx.wakes.clear();
  const auto end = std::upper_bound(wake_deadlines.begin(), wake_deadlines.end(), clock, total_less);
  wake_deadlines.erase(wake_deadlines.begin(), end);

  Tx tx;
  const bool changed = tick && tick(state_ref(), tx, clock);
  if (changed) needs_commit = true;
  services.input->effects_apply(*this, tx);
  const bool left = tx.has_requests();
  pending_tx.append(std::move(tx));
  return changed || left || needs_commit || !events.empty();
}

}  // namespace kelp::runtime
