/*
 * Gathers what the last stage of key handling needs from the window state and runs it, and keeps
 * the interaction log's gate. The key handling itself sits in
 * `runtime::interaction::key_fallback`, whose result is returned unchanged.
 */
#include "kelp/window/runtime_keys.h"

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/window_state/window_state.h"

namespace kelp::window {
namespace {

// Walks the nodes in flat order and returns the first match. Null means either no path or a path
// no current node has, so a scope can say `focused` and still have no `focused_node`. The pointer
// refers into `rt.nodes` and must not outlive that list.
const commit::FlatNode* node_with_path(const window_state::WindowState& rt, const std::optional<std::string>& path) {
  if (!path) return nullptr;
  for (const commit::FlatNode& n : rt.nodes) {
    if (n.key_path == *path) return &n;
  }
  return nullptr;
}

}  // namespace

bool interaction_tracing(const window_state::WindowState& rt) { return rt.log_lines || rt.trace_attached; }

void log_interaction(window_state::WindowState& rt, std::string line) {
  if (rt.trace_attached) rt.interaction_log.push(std::move(line));
}

bool key_fallback(window_state::WindowState& rt, const el::KeyEvent& event, el::Tx& tx, runtime::interaction::KeyMarks& marks,
                  const std::function<bool(const el::KeyEvent&, el::Tx&)>& key_up) {
  const el::HandlerStates states = rt.handler_states();
  // Null without a live playground; `story_has_state` is then false without the record being read.
  const runtime::playground::LivePlayground* pg = rt.playground_live ? &rt.playground_live->record : nullptr;
  const runtime::interaction::KeyFallbackScope scope{
      .keyboard_ready = rt.keyboard_ready,
      .states = states,
      .story_has_state = pg != nullptr && runtime::playground::story_keeps_state(*pg),
      .hook = rt.key_hook,
      .focused = rt.focused_key.has_value(),
      .focused_node = node_with_path(rt, rt.focused_key),
      .log = rt.interaction_log,
      .log_recording = interaction_tracing(rt),
      .marks = marks,
      .key_up = key_up,
  };
  return runtime::interaction::key_fallback(scope, event, tx);
}

}  // namespace kelp::window
