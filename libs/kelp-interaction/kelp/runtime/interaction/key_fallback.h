#pragma once
// The last stage of keyboard dispatch: what focus movement, text editing and
// the element handler chain left of a key. The window's key hook and the
// focused element's key handler get it here, and a released modifier that
// nobody took becomes a key-up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kelp/commit/flat_list.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/key.h"
#include "kelp/el/states.h"
#include "kelp/runtime/interaction/log.h"

namespace kelp::runtime::interaction {

// The key hook an application registers for a window: true when it handled the key.
using WindowKeyHook = bool (*)(el::StateRef state, const el::KeyEvent& event, el::Tx& tx);

// The two marks of a key's transaction that keyboard dispatch reads after the
// fallback: the first is reset on entry, the second cleared by every handler
// that declines the key.
struct KeyMarks {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
};

struct KeyFallbackScope {
  bool keyboard_ready = false;  // the runtime's keyboard state allows the fallback
  const el::HandlerStates& states;
  // The playground stages a story that carries a state of its own: the
  // window's hook, written for the application's state, is not asked.
  bool story_has_state = false;
  WindowKeyHook hook = nullptr;
  bool focused = false;                        // an element has the focus
  const commit::FlatNode* focused_node = nullptr;  // its node, when the list has it
  InteractionLog& log;
  bool log_recording = false;  // either switch of the interaction log is set
  KeyMarks& marks;
  // The key-up delivery for a modifier release nobody took.
  std::function<bool(const el::KeyEvent&, el::Tx&)> key_up;
};

// The log line for a key the window hook took. The text of a key typed while
// a secure field has the focus is never logged.
std::string window_key_line(const el::Key& key, bool secure_focus);

// True when the key was handled.
bool key_fallback(const KeyFallbackScope& scope, const el::KeyEvent& event, el::Tx& tx);

}  // namespace kelp::runtime::interaction
