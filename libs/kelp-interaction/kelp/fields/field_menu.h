#pragma once
// The context menu of an editable text field: opened by a secondary click on
// the field or by the context-menu key while it has the focus. Opening gives
// the field the focus, moves its caret to the pointer (unless the pointer is
// inside the selection), and queues a pop-up menu with the spelling entries
// for a misspelled selection, the edit entries and the spell-check switch.
// The picks act on the field through the pop-up queue's text-field actions.

#include <optional>
#include <string>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/popup/queue.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::field_menu {

// What the menu's items depend on.
struct MenuFacts {
  bool selection = false;  // the selection is not empty
  bool secure = false;
  std::optional<std::string> word;   // the misspelled selection
  std::vector<std::string> guesses;  // the spelling service's guesses for it
  window_state::Spellcheck spellcheck = window_state::Spellcheck::NotOffered;
};

struct Menu {
  window_state::PopupMenu menu;
  std::vector<std::string> guesses;  // the guesses listed, in item order
};

Menu build_items(const MenuFacts& facts);

// Opens the menu of the field at `key` (its key path). `local`: the pointer in
// the field's text space, none when opened from the keyboard; (x, y): where
// the menu opens, in window points. False, with nothing changed, when no live
// node has the key or it is not a bound text field.
bool open(window_state::WindowState& rt, std::string key, std::optional<el::Point> local, runtime::Tx& tx, float x, float y);

}  // namespace kelp::field_menu
