#include "kelp/windows/app/run_update.h"

#include <optional>
#include <utility>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"

namespace kelp::windows {
namespace {

// Whether the transaction asks the window for anything it does not already have: a
// window setting equal to the window's, or a focus release while nothing has the
// focus, asks nothing.
bool asks_a_change(const runtime::Runtime& rt, runtime::Tx& tx) {
  if (runtime::asks_window_change(rt, tx)) return true;
  // Everything else it holds, the settings and the release aside.
  std::optional<bool> bool_setting = std::exchange(tx.bool_setting, std::nullopt);
  std::optional<std::uint8_t> text_rendering = std::exchange(tx.text_rendering, std::nullopt);
  std::optional<std::pair<std::string, std::string>> text_config = std::exchange(tx.text_config, std::nullopt);
  const bool release_focus = std::exchange(tx.release_focus, false);
  const bool asks = tx.asks_anything();
  tx.bool_setting = std::move(bool_setting);
  tx.text_rendering = std::move(text_rendering);
  tx.text_config = std::move(text_config);
  tx.release_focus = release_focus;
  return asks;
}

}  // namespace

bool run_update(runtime::Runtime& rt, AppMessage& message) {
  runtime::Tx tx;
  // The application's messages are the application's: they get its own
  // state, whatever a playground has on its stage.
  const bool changed = message({.primary = rt.state_ref(), .secondary = std::nullopt}, tx);
  // A message that left a request counts as a change even when it says it changed nothing.
  const bool any = changed || asks_a_change(rt, tx);
  // What it asked is carried out at once, a change or not.
  rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  if (any) rt.needs_commit = true;
  return any;
}

}  // namespace kelp::windows
