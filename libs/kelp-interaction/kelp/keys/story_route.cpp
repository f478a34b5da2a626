/*
 * Runs the ordinary key dispatch, and with an open playground wraps it in the playground's own
 * dispatch while the stage keyboard flag is set.
 */
#include "kelp/keys/story_route.h"

#include <utility>

#include "kelp/keys/dispatch.h"
#include "kelp/window/runtime_staging.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {

bool dispatch_story_key(window_state::WindowState& rt, const el::KeyEvent& key, runtime::Tx& tx) {
  const auto dispatch = [&] { return focus::dispatch_key(rt, key, false, tx); };
  runtime::PlaygroundLive* live = rt.playground_live.get();
  if (live == nullptr || !live->open()) return dispatch();
  // Put back after the dispatch, so a nested call leaves the flag as it found it.
  const bool before = std::exchange(live->record.stage_keyboard, true);
  const bool handled = window::playground_key_dispatch(rt, dispatch);
  live->record.stage_keyboard = before;
  return handled;
}

}  // namespace kelp::keys
