#include "kelp/keys/window_focus.h"

#include <memory>

#include "kelp/commit/flat_node.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/input/hover/hover.h"
#include "kelp/keys/key_entry.h"
#include "kelp/pointer/queue.h"
#include "kelp/input/node_facts.h"
#include "kelp/window_state/window_state.h"

namespace kelp::keys {
namespace {

constexpr std::string_view kFrameKey = "kelp-frame";

// The application's root: the first node, or the one after the window frame.
const commit::FlatNode* root_node(const window_state::WindowState& rt) {
  if (rt.nodes.empty()) return nullptr;
  if (rt.nodes[0].key == kFrameKey) return rt.nodes.size() > 1 ? &rt.nodes[1] : nullptr;
  return &rt.nodes[0];
}

bool root_listens(const window_state::WindowState& rt) {
  const commit::FlatNode* root = root_node(rt);
  return root != nullptr && static_cast<bool>(input::handlers_of(*root).on_window_focus);
}

void call_handler(window_state::WindowState& rt, bool focused) {
  const window_state::WindowFocusHandler handler = rt.key_state.window.handler;
  if (handler == nullptr) return;
  runtime::Tx tx;
  handler(rt.state_ref(), focused, tx);
  if (rt.services.input) rt.services.input->effects_apply(rt, tx);
  rt.pending_tx.append(std::move(tx));
  rt.needs_commit = true;
}

void queue_focus_event(window_state::WindowState& rt, bool focused) {
  if (rt.commit_count != 0 && !rt.needs_commit && !root_listens(rt)) return;
  runtime::InputEvent e(runtime::EventKind::window_focus);
  e.flag = focused ? 1 : 0;
  rt.events.push(std::move(e));
}

void forget_held_keys(window_state::KeyUpTracker& k) {
  k.remembered_target.reset();
  k.key_downs = 0;
}

// The modifiers the window held are released: it will not see their releases.
void release_modifiers(window_state::WindowState& rt) {
  rt.input.modifiers = {};
  rt.input.snapshot_shift = false;
  runtime::InputEvent e(runtime::EventKind::key_press);
  std::optional<keys::LogicalKey> no_key;
  e.payload = std::make_unique<keys::KeyInputPayload>(input::KeyInput{input::ModifiersWord{}}, std::move(no_key));
  rt.events.push(std::move(e));
}

// Forgets the last text-field press and the press target; drag steps end.
void reset_presses(window_state::PointerState& ptr) { ptr.presses.reset(); }

}  // namespace

void set_window_focus(window_state::WindowState& rt, bool focused) {
  window_state::WindowFocus& w = rt.key_state.window;
  if (focused) w.blur_latch = false;
  if (w.focused != focused) {
    if (focused && w.focused == false) w.blur_done = false;
    w.focused = focused;
    call_handler(rt, focused);
    if (!focused) {
      if (rt.services.input) rt.services.input->pointer_release(rt);
      forget_held_keys(rt.key_state.key_up);
    }
    queue_focus_event(rt, focused);
    if (!focused) {
      if (!w.blur_latch) release_modifiers(rt);
      w.blur_latch = true;
      w.blur_done = true;
      input::hover::window_blurred(rt);
    }
  }
  if (focused) return;
  reset_presses(rt.input.pointer);
  rt.wheel_cancel();
}

}  // namespace kelp::keys
