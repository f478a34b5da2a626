/*
 * Pairs key presses with their later releases and delivers the releases to on_key_up handlers.
 * note_key_down remembers the focused path or, during a composition, counts a release to be
 * swallowed; swallow spends that bookkeeping when a release is queued or dispatched.
 * dispatch_key_up turns the remembered and the focused path into nodes, puts the candidates in
 * order and stops at the first handler that accepts. All of this shares the tracker in
 * rt.key_state.key_up, so the order of presses and releases matters.
 */
#include "kelp/keys/key_up.h"
#include "kelp/input/focusable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/wipe.h"
#include "kelp/input/queue.h"
#include "kelp/keys/dispatch.h"
#include "kelp/input/exit_mask.h"
#include "kelp/keys/focus.h"
#include "kelp/input/node_facts.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"

namespace kelp::gesture {
namespace {

using commit::FlatNode;

// True when the release is swallowed.
bool swallow(window_state::WindowState& rt) {
  // Asking changes the tracker. With `suppressed` at 2 when a composition ends, the first call
  // lowers it to 1, the second to 0 and clears swallow_next, and the third lets the release
  // through.
  window_state::KeyUpTracker& k = rt.key_state.key_up;
  if (focus::composing(rt)) {
    if (k.suppressed > 0) --k.suppressed;
    return true;
  }
  if (k.suppressed > 0) {
    if (--k.suppressed == 0) k.swallow_next = false;
    return true;
  }
  // Reached with a count of 0: if the counted releases all came in during the composition, one
  // further release is still swallowed, and the flag clears itself.
  return std::exchange(k.swallow_next, false);
}

void push_release(window_state::WindowState& rt, el::KeyEvent release) {
  runtime::InputEvent e(runtime::EventKind::key_release);
  e.payload = std::make_unique<input::KeyPayload>(std::move(release));
  rt.events.push(std::move(e));
}

std::optional<std::uint32_t> live_with_path(const window_state::WindowState& rt, const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    // A leaving node with the same path does not end the search; a later live one can still match.
    if (rt.nodes[i].key_path == *path && !input::exit_mask::is_exiting(rt, i)) return i;
  }
  return std::nullopt;
}

bool secure(const window_state::WindowState& rt, std::optional<std::uint32_t> node) {
  return node && rt.nodes[*node].edit && rt.nodes[*node].edit->state.secure != 0;
}

void forget_press(window_state::KeyUpTracker& k) {
  // Held keys share one target: with two down, the first release keeps it and the second clears
  // it. The test for 0 keeps an uncounted release from lowering the count further.
  if (k.key_downs == 0 || --k.key_downs == 0) k.remembered_target.reset();
}

// The node and its ancestors up to the first hidden or inert one, each once.
void walk_up(const window_state::WindowState& rt, std::optional<std::uint32_t> from, std::vector<std::uint32_t>& list,
             std::unordered_set<std::uint32_t>& listed) {
  for (std::optional<std::uint32_t> at = from; at; at = rt.nodes[*at].parent) {
    if (rt.nodes[*at].hidden || !input::inside_modal(rt, *at)) return;
    // A node listed by an earlier walk is not added again, but the climb goes on past it.
    if (listed.insert(*at).second) list.push_back(*at);
  }
}

void add_listeners(const window_state::WindowState& rt, std::vector<std::uint32_t>& list,
                   std::unordered_set<std::uint32_t>& listed) {
  // `i-- > 0` tests before it decrements, so the body sees the last index down to 0 and an empty
  // list is skipped.
  for (std::uint32_t i = static_cast<std::uint32_t>(rt.nodes.size()); i-- > 0;) {
    const FlatNode& n = rt.nodes[i];
    if (listed.contains(i) || n.hidden || !input::inside_modal(rt, i) || !input::node_facts::interaction_of(n).on_key_up) continue;
    listed.insert(i);
    list.push_back(i);
  }
}

// Nodes that are not the focused element or its ancestors first, in their
// order; then the focused element and its ancestors, from it upward.
void focused_chain_last(const window_state::WindowState& rt, std::uint32_t f, std::vector<std::uint32_t>& list) {
  // With a remembered chain 5, 2, 0 and a focused chain 7, 2, 0, the list comes in as 5, 2, 0, 7
  // and leaves as 5, 7, 2, 0, so shared ancestors hear the release after both elements.
  std::vector<std::uint32_t> chain;
  for (std::optional<std::uint32_t> at = f; at; at = rt.nodes[*at].parent) chain.push_back(*at);
  const auto in_chain = [&](std::uint32_t i) { return std::find(chain.begin(), chain.end(), i) != chain.end(); };
  std::vector<std::uint32_t> ordered;
  ordered.reserve(list.size());
  for (const std::uint32_t i : list) {
    if (!in_chain(i)) ordered.push_back(i);
  }
  for (const std::uint32_t i : chain) {
    // The chain was built without the hidden and modal checks, so only nodes that walk_up had
    // accepted are kept.
    if (std::find(list.begin(), list.end(), i) != list.end()) ordered.push_back(i);
  }
  list = std::move(ordered);
}

std::vector<std::uint32_t> candidates(const window_state::WindowState& rt, std::optional<std::uint32_t> t,
                                      std::optional<std::uint32_t> f) {
  std::vector<std::uint32_t> list;
  std::unordered_set<std::uint32_t> listed;
  walk_up(rt, t, list, listed);
  walk_up(rt, f, list, listed);
  const std::optional<std::uint32_t> modal = rt.key_state.focus.active_modal;
  // With the focus on the modal itself and no other element remembered, the listeners inside the
  // modal are added behind the nodes already listed.
  const bool modal_focused = modal && f == modal && (!t || t == f);
  if (list.empty() || modal_focused) {
    add_listeners(rt, list, listed);
  } else if (t && f && t != f) {
    focused_chain_last(rt, *f, list);
  }
  return list;
}

}  // namespace

void wipe_key(el::KeyEvent& event) {
  if (auto* text = std::get_if<el::TextKey>(&event.key)) el::wipe(text->text);
}

void note_key_down(window_state::WindowState& rt, bool repeat) {
  window_state::KeyUpTracker& k = rt.key_state.key_up;
  if (focus::composing(rt)) {
    // Repeats of a held key end in a single release, so only the first press is counted.
    if (!repeat) ++k.suppressed;
    k.swallow_next = true;
    return;
  }
  if (repeat) return;
  k.suppressed = 0;
  k.swallow_next = false;
  // The latest press sets the target for every key still held, even one pressed under another
  // focus.
  k.remembered_target = rt.focused_key;
  ++k.key_downs;
}

bool queue_key_up(window_state::WindowState& rt, el::KeyEvent release) {
  const bool busy = !rt.events.empty() || rt.needs_commit;
  // While busy, the short circuit leaves swallow unasked, so the tracker stays as it is until the
  // release is dispatched.
  if (busy || (rt.key_state.key_up_listeners && !swallow(rt))) {
    push_release(rt, std::move(release));
    return true;
  }
  wipe_key(release);
  return false;
}

bool dispatch_key_up(window_state::WindowState& rt, const el::KeyEvent& release, runtime::Tx& tx) {
  if (swallow(rt)) return false;
  tx.control_name = focus::focused_control_name(rt);
  window_state::KeyUpTracker& k = rt.key_state.key_up;
  const std::optional<std::uint32_t> t = live_with_path(rt, k.remembered_target);
  const std::optional<std::uint32_t> f = live_with_path(rt, rt.focused_key);
  // One secure field among the two is enough to redact the log, whichever node's handler takes the
  // release.
  const bool redacted = secure(rt, t) || secure(rt, f);
  // Must follow the lookup of `t`, since it may clear the remembered path.
  forget_press(k);
  const el::HandlerStates states = rt.handler_states();
  for (const std::uint32_t i : candidates(rt, t, f)) {
    const el::KeyHandler handler = input::node_facts::interaction_of(rt.nodes[i]).on_key_up;  // kept while it runs
    if (!handler) continue;
    if (!handler(states, release, tx)) {
      // A handler that declined must not pass its live_only mark on to the next one.
      tx.live_only = false;
      continue;
    }
    // The release names its key, as the press of the same key already did
    // ("key " and its printed form), so it tells nothing more; a secure
    // field's keys are never named.
    if (window::interaction_tracing(rt)) {
      rt.interaction_log.push(redacted ? std::string("key-up [redacted]") : "key-up " + el::debug_form(release.key));
    }
    return true;
  }
  return false;
}

}  // namespace kelp::gesture
