#include "kelp/keys/host_queue.h"

#include <memory>

#include "kelp/input/queue.h"
#include "kelp/window_state/window_state.h"

namespace kelp::input {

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
