/*
 * Offers a key to the window's hook and the focused element's handler, and stops at the first that
 * takes it. Without focus the hook goes first; with focus it follows the element. A modifier
 * release left over goes to `key_up`, whose answer is returned as it is.
 */
#include "kelp/runtime/interaction/key_fallback.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"

namespace kelp::runtime::interaction {
namespace {

bool secure_field(const commit::FlatNode* node) {
  return node != nullptr && node->edit && node->edit->state.secure != 0;
}

bool run_hook(const KeyFallbackScope& scope, const el::KeyEvent& event, el::Tx& tx) {
  if (scope.story_has_state || scope.hook == nullptr) return false;
  if (scope.hook(scope.states.primary, event, tx)) return true;
  scope.marks.second = 0;
  return false;
}

bool run_element_handler(const KeyFallbackScope& scope, const el::KeyEvent& event, el::Tx& tx) {
  const commit::FlatNode* node = scope.focused_node;
  if (node == nullptr || !node->interaction || !node->interaction->on_key) return false;
  const el::KeyHandler handler = node->interaction->on_key;  // kept while it runs
  if (handler(scope.states, event, tx)) return true;
  scope.marks.second = 0;
  return false;
}

bool modifier_release(const el::Key& key) {
  const auto* m = std::get_if<el::ModifierChange>(&key);
  return m != nullptr && !m->pressed;
}

}  // namespace

std::string window_key_line(const el::Key& key, bool secure_focus) {
  // Only text keys are hidden: a named key such as Enter keeps its name in the line even with a
  // secure focus.
  if (secure_focus && el::is_text_key(key)) return "key [redacted]";
  return "key " + el::debug_form(key);
}

bool key_fallback(const KeyFallbackScope& scope, const el::KeyEvent& event, el::Tx& tx) {
  // This comes before the marks are touched, so both keep their values when the keyboard is not
  // ready.
  if (!scope.keyboard_ready) return false;
  scope.marks.first = 0;
  if (!scope.focused && run_hook(scope, event, tx)) return true;
  if (run_element_handler(scope, event, tx)) return true;
  // `run_hook` is called at most once for a key, since the two calls need opposite values of
  // `focused`.
  if (scope.focused && run_hook(scope, event, tx)) {
    if (scope.log_recording) scope.log.push(window_key_line(event.key, secure_field(scope.focused_node)));
    return true;
  }
  if (modifier_release(event.key) && scope.key_up) return scope.key_up(event, tx);
  return false;
}

}  // namespace kelp::runtime::interaction
