#pragma once
// Keyboard dispatch: the single road by which a key press of a window reaches
// anything. The input dispatch calls `gesture::note_key_down` (key_up.h) for
// every press that is not a modifier key, then `focus::dispatch_key` with a
// fresh `Tx`, which it merges into the frame afterwards whatever the result.
// Key releases never come here; they go to `gesture::dispatch_key_up`.
//
// The stages, in order; the first that takes the key ends the dispatch:
//  1. the `Tx`'s control name;
//  2. modifier keys go to the window's key routine (off unless the host turns
//     modifier tracking on) and nowhere else;
//  3. the repeat flag and the focus-visible flag (navigation keys set it);
//  4. Enter and Escape belong to an input method that is composing;
//  5. the `on_key` handlers of the focused element and its ancestors;
//  6. the default button, for a plain Enter;
//  7. the playground's toggle shortcut and key gate, then (while it is open)
//     its filter field, story slots and key handler (playground_keys.h);
//  8. the window's key handler when nothing has the focus;
//  9. the focused text field's key hook;
// 10. Tab inside rich-text list items and code blocks goes to the field;
// 11. without Ctrl, Alt, Command and Super: Tab traversal, Escape on a modal,
//     widget keys (steps, composites, comboboxes, activation);
// 12. text-field editing through the field route;
// 13. the window's key handler with a focused element ("key " log line);
// 14. the context-menu key;
// 15. keyboard scrolling (Home, End, PageUp, PageDown);
// 16. Escape in the playground leaves the story, or closes the playground.

#include <optional>
#include <string>

#include "kelp/el/key.h"
#include "kelp/keys/key_up.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::focus {

// Dispatches one key press; `repeat` marks an auto-repeat of a held key. True
// when a stage took the key.
bool dispatch_key(window_state::WindowState& rt, const el::KeyEvent& event, bool repeat, runtime::Tx& tx);

// The control the user acts on: none without focus; the focused link's target,
// else the focused element's own key, else the last segment of the focused path.
std::optional<std::string> focused_control_name(const window_state::WindowState& rt);

// Whether an input method composes in the focused text field (or, without
// one, in the window).
bool composing(window_state::WindowState& rt);

}  // namespace kelp::focus
