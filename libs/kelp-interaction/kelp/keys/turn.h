#pragma once
// One key press on its way through the dispatch stages, and the small tests
// of its modifiers the stages share.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/el/edit_field.h"
#include "kelp/el/key.h"
#include "kelp/runtime/tx.h"

namespace kelp::window_state {
struct WindowState;
}  // namespace kelp::window_state

namespace kelp::keys {

struct KeyTurn {
  window_state::WindowState& rt;
  const el::KeyEvent& event;
  bool repeat = false;
  runtime::Tx& tx;
  bool was_visible = false;  // the focus showed before this key (keyboard or program focus)

  // The focused node and field, looked up again only when the focus moved:
  // the stages ask for them many times per key.
  std::optional<std::uint32_t> focused();
  const el::EditField* field();

  struct Lookup {
    std::optional<std::string> key;
    std::optional<std::uint32_t> node;
    const el::EditField* field = nullptr;
  };
  std::optional<Lookup> lookup = std::nullopt;

 private:
  const Lookup& current();
};

inline bool is_named(const el::KeyEvent& e, el::NamedKey k) {
  const auto* n = std::get_if<el::NamedKey>(&e.key);
  return n != nullptr && *n == k;
}
// Ctrl, Alt, Command or Super held (Shift does not count).
inline bool chord_mods(const el::KeyEvent& e) { return e.cmd || e.alt || e.ctrl || e.logo; }
inline bool any_mods(const el::KeyEvent& e) { return e.shift || chord_mods(e); }
// A `Text` key whose text is exactly one space.
bool is_space(const el::KeyEvent& e);
// A `Text` key whose text is not blank once trimmed.
bool is_printable_text(const el::KeyEvent& e);

// The focused text field: the live node's edit record, else the field kept
// under the focused key while its element is not mounted.
const el::EditField* focused_field(const window_state::WindowState& rt);
// The field's current edit state: the application's through its binding, else its own.
const el::EditState& current_edit(window_state::WindowState& rt, const el::EditField& field);

// Calls an application handler; a declining one clears the `Tx`'s live-only mark.
template <class F>
bool offer(runtime::Tx& tx, F&& call) {
  if (call()) return true;
  tx.live_only = false;
  return false;
}

// Stage 11 of the dispatch: Tab traversal, Escape on a modal, widget keys.
bool navigate(KeyTurn& t);
// The widget keys of the focused node (steps, composites, comboboxes, activation).
bool widget_keys(KeyTurn& t);
// ContextMenu or Shift+F10 on the focused element.
bool context_menu_key(KeyTurn& t);
// Home, End, PageUp and PageDown that nothing else took.
bool keyboard_scroll(KeyTurn& t);

}  // namespace kelp::keys
