/*
 * Turns the host's focus reports into state changes, mostly once per change: a loss releases the
 * pointer and forgets held keys before the focus event is queued, and marks the blur afterwards.
 */
#include "kelp/keys/window_focus.h"

#include "kelp/keys/node_facts.h"
#include "kelp/runtime/runtime.h"

namespace kelp::keys {
namespace {

constexpr std::string_view kFrameKey = "kelp-frame";

// The application's root: the first node, or the one after the window frame.
const commit::FlatNode* root_node(const runtime::Runtime& rt) {
  if (rt.nodes.empty()) return nullptr;
  if (rt.nodes[0].key == kFrameKey) return rt.nodes.size() > 1 ? &rt.nodes[1] : nullptr;
  return &rt.nodes[0];
}

bool root_listens(const runtime::Runtime& rt) {
  const commit::FlatNode* root = root_node(rt);
  return root != nullptr && static_cast<bool>(handlers_of(*root).on_window_focus);
}

void queue_focus_event(runtime::Runtime& rt, bool focused) {
  // The event is dropped only when a commit has happened, none is pending and the root does not
  // listen; otherwise the next tree may still bring a listener.
  if (rt.commit_count != 0 && !rt.needs_commit && !root_listens(rt)) return;
  runtime::InputEvent e(runtime::EventKind::window_focus);
  e.flag = focused ? 1 : 0;
  rt.events.push(std::move(e));
}

void forget_held_keys(KeyUpTracker& k) {
  k.remembered_target.reset();
  k.key_downs = 0;
}

}  // namespace

void set_window_focus(runtime::Runtime& rt, bool focused) {
  WindowFocus& w = rt.key_state.window;
  if (focused) w.blur_latch = false;
  if (w.focused != focused) {
    if (focused && w.focused == false) w.blur_done = false;
    w.focused = focused;
    if (!focused) {
      if (rt.services.input) rt.services.input->pointer_release(rt);
      forget_held_keys(rt.key_state.key_up);
    }
    queue_focus_event(rt, focused);
    if (!focused) {
      w.blur_latch = true;
      w.blur_done = true;
    }
  }
  // Outside the change check, so a repeated loss report cancels the wheel too.
  if (!focused) rt.wheel_cancel();
}

}  // namespace kelp::keys
