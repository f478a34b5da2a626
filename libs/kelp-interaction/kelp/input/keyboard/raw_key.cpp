#include "kelp/input/keyboard/raw_key.h"

#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/input/dispatch/lookup.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

const commit::FlatNode* focused_live_node(const window_state::WindowState& rt) {
  if (!rt.focused_key) return nullptr;
  const commit::FlatNode* node = live_node(rt, *rt.focused_key);
  return node != nullptr && !node->hidden ? node : nullptr;
}

bool repeat_of(const KeyInput& word) {
  const auto* k = std::get_if<KeyWord>(&word);
  return k != nullptr && k->repeat;
}

}  // namespace

void take_outcome(std::optional<bool>& outcome, bool handled, const runtime::Tx& own) {
  if (handled && outcome != false) outcome = own.live_only;
}

bool raw_key_handler(window_state::WindowState& rt, const KeyInput& word, runtime::Tx& tx,
                     std::optional<bool>& outcome) {
  const commit::FlatNode* node = focused_live_node(rt);
  if (node == nullptr || !node->interaction || !node->interaction->on_raw_key) return false;
  const el::RawKeyHandler handler = node->interaction->on_raw_key;  // kept while it runs
  runtime::Tx own;
  own.repeat = repeat_of(word);
  const bool handled = handler(rt.handler_states(), word, own);
  take_outcome(outcome, handled, own);
  if (!handled) own.live_only = false;
  tx.append(std::move(own));
  return handled;
}

}  // namespace kelp::input
