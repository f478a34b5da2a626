/*
 * Turns keys and composition resets into queued events, while the tooltip and drag effects of a
 * key take place at once instead of at dispatch.
 */
#include "kelp/keys/host_queue.h"

#include <memory>

#include "kelp/pointer/pointer.h"
#include "kelp/input/queue.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {
namespace {

bool is_escape(const el::KeyEvent& k) {
  const auto* named = std::get_if<el::NamedKey>(&k.key);
  return named != nullptr && *named == el::NamedKey::Escape;
}

}  // namespace

bool queue_event(window_state::WindowState& rt, el::KeyEvent&& key, std::uint8_t caller_byte) {
  window_state::HelpState& help = rt.input.help;
  if (help.current) {
    help.suppressed = true;
    help.shown_key.reset();
  }
  // The `&&` keeps other keys from ending a drag. Returning before the move leaves `key` intact
  // for the caller.
  if (is_escape(key) && pointer::end_drag(rt)) return false;
  push_key(rt, std::move(key), 0, caller_byte);
  return true;
}

void queue_key_repeat(window_state::WindowState& rt, el::KeyEvent key) {
  runtime::InputEvent e(runtime::EventKind::key);
  e.word = kKeyRepeatWord;
  e.payload = std::make_unique<KeyPayload>(std::move(key));
  rt.events.push(std::move(e));
}

void queue_ime_reset(window_state::WindowState& rt) {
  push_ime_reset(rt);
  rt.key_state.focus.ime_reset = true;
}

}  // namespace kelp::input
