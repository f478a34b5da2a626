#include "kelp/windows/app/run_update.h"

#include <optional>
#include <utility>

#include "kelp/runtime/runtime.h"

namespace kelp::windows {

bool run_update(runtime::Runtime& rt, AppMessage& message) {
  runtime::Tx tx;
  // The application's messages are the application's: they get its own
  // state, whatever a playground has on its stage.
  const bool changed = message({.primary = rt.state_ref(), .secondary = std::nullopt}, tx);
  // A message that left a request counts as a change even when it says it changed nothing.
  if (!changed && !tx.asks_anything()) return false;
  rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  rt.needs_commit = true;
  return true;
}

}  // namespace kelp::windows
