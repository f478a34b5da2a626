#include "kelp/tooling/pending_updates.h"

#include <utility>

#include "kelp/runtime/runtime.h"

namespace kelp::tooling::headless {

void run_pending_updates(runtime::Runtime& rt, const windows::AppHandle& handle) {
  // Taken in one lock and run without it: a message may post again, and what
  // it posts waits for the next frame.
  for (windows::AppMessage& message : handle.shared().take_messages()) {
    runtime::Tx tx;
    // The application's messages are the application's: they get its own
    // state, whatever the playground has on its stage.
    const bool changed = message({.primary = rt.state_ref(), .secondary = std::nullopt}, tx);
    if (!changed && !tx.asks_anything()) continue;
    rt.services.input->effects_apply(rt, tx);
    rt.pending_tx.append(std::move(tx));
    rt.needs_commit = true;
  }
}

}  // namespace kelp::tooling::headless
