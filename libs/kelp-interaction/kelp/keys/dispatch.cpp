/*
 * Runs one key press through an ordered chain of stages that share a KeyTurn; the first stage to
 * return true ends the turn. The entry point names the control, sends modifier changes down a
 * short route of their own and settles the focus-visible flag before the other stages run.
 * Handlers get the event together with the Tx, whose physical key is hidden and restored between
 * stages, so moving a stage can change what its requests are attributed to.
 */
#include "kelp/keys/dispatch.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/handler_chain.h"
#include "kelp/input/node_facts.h"
#include "kelp/keys/playground_keys.h"
#include "kelp/keys/tab_order.h"
#include "kelp/keys/turn.h"
#include "kelp/runtime/interaction/key_fallback.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window/runtime_staging.h"
#include "kelp/window_state/window_state.h"
#include "kelp/selection/commands.h"

namespace kelp::focus {
namespace {

using el::NamedKey;
using keys::KeyTurn;


bool is_modifier(const el::KeyEvent& e) { return std::holds_alternative<el::ModifierChange>(e.key); }

bool is_navigation_key(const el::KeyEvent& e) {
  const auto* n = std::get_if<NamedKey>(&e.key);
  if (n == nullptr) return false;
  switch (*n) {
    case NamedKey::Left: case NamedKey::Right: case NamedKey::Up: case NamedKey::Down: case NamedKey::Home:
    case NamedKey::End: case NamedKey::PageUp: case NamedKey::PageDown: case NamedKey::Tab:
      return true;
    default:
      return false;
  }
}

bool story_gate(const window_state::WindowState& rt) {
  return rt.playground_live && runtime::playground::story_keeps_state(rt.playground_live->record);
}

// The window's key handler, which the application registers; runs with the
// application's state, so not while a staged story carries its own.
bool window_handler(KeyTurn& t) {
  if (story_gate(t.rt) || keys::playground_gate_holds(t.rt) || t.rt.key_hook == nullptr) return false;
  const el::HandlerStates states = t.rt.handler_states();
  return keys::offer(t.tx, [&] { return t.rt.key_hook(states.primary, t.event, t.tx); });
}

// A field without a filter declines, which leaves the key to the later stages.
bool field_hook(KeyTurn& t, const el::EditField& field) {
  const el::EditKeyFilter hook = field.field_callbacks.key_filter;
  if (!hook) return false;
  const el::HandlerStates states = t.rt.handler_states();
  return keys::offer(t.tx, [&] { return hook(states, t.event, t.tx); });
}

bool focused_secure(const window_state::WindowState& rt) {
  const el::EditField* f = keys::focused_field(rt);
  return f != nullptr && f->state.secure != 0;
}

// Counterpart of the `!focused_key && window_handler` tests in window_key and run_stages: without
// focus the window's handler is asked early, with focus it is asked only after the field has had
// its chance. The log line is written only for keys the handler took.
bool window_handler_with_focus(KeyTurn& t) {
  if (!t.rt.focused_key || !window_handler(t)) return false;
  if (window::interaction_tracing(t.rt)) {
    t.rt.interaction_log.push(runtime::interaction::window_key_line(t.event.key, focused_secure(t.rt)));
  }
  return true;
}

// Modifier presses, while the host tracks them: the window handler and the
// focused field's key hook see them.
bool window_key(KeyTurn& t) {
  // With tracking off a modifier change ends here, and neither the window's handler nor the
  // field's hook hears of it.
  if (!t.rt.key_state.modifier_tracking) return false;
  t.tx.repeat = false;
  if (!t.rt.focused_key && window_handler(t)) return true;
  if (const el::EditField* f = t.field(); f != nullptr && field_hook(t, *f)) return true;
  return window_handler_with_focus(t);
}

// Returning true swallows the key with no action at all, so an Enter that confirms composed text
// does not also press the default button, and an Escape that cancels it does not also reach the
// modal.
bool composition_guard(const KeyTurn& t) {
  return (keys::is_named(t.event, NamedKey::Enter) || keys::is_named(t.event, NamedKey::Escape)) && composing(t.rt);
}

bool on_key_chain(KeyTurn& t) {
  const std::optional<std::uint32_t> node = t.focused();
  if (!node || !input::node_facts::takes_keys(t.rt.nodes[*node]) || !input::is_focusable(t.rt, *node)) return false;
  // A focused text field is left out of the chain; its key goes to the field's hook and editing
  // stages instead.
  if (t.field() != nullptr) return false;
  const el::HandlerStates states = t.rt.handler_states();
  for (const el::KeyHandler& h : keys::key_handler_chain(t.rt, *node)) {
    if (keys::offer(t.tx, [&] { return h(states, t.event, t.tx); })) return true;
  }
  return false;
}

// Declines inside a text field, where Enter belongs to editing, and on a node that arrow_container
// finds a container for, so that the later stages get the key there.
bool default_button(KeyTurn& t) {
  if (!keys::is_named(t.event, NamedKey::Enter) || keys::any_mods(t.event)) return false;
  if (t.field() != nullptr) return false;
  const std::optional<std::uint32_t> node = t.focused();
  if (node && arrow_container(t.rt, *node)) return false;
  // The key is taken out only for the built-in press and put back even when nothing was pressed,
  // because the playground, window and field handlers that follow must still see it.
  const std::optional<std::uint8_t> physical = std::exchange(t.tx.physical_key, std::nullopt);
  const bool pressed = press_default(t.rt, t.tx);
  t.tx.physical_key = physical;
  return pressed;
}

// Lines of the selection, first and last, counted in line breaks; a selection
// ending right after a line break does not reach the next line.
std::pair<std::size_t, std::size_t> selected_lines(const el::EditState& s) {
  // The caret may lie before the anchor, so the two are ordered first. With the text "ab\ncd",
  // anchor 0 and caret 3, the end steps back from 3 to 2 and the result is {0, 0}; with caret 4 it
  // is {0, 1}. A bare caret at 3 has an empty range, is not stepped back and gives {1, 1}.
  const std::uint32_t start = std::min(s.anchor, s.caret);
  std::uint32_t end = std::min<std::uint32_t>(std::max(s.anchor, s.caret), static_cast<std::uint32_t>(s.text.size()));
  const std::string_view text(s.text);
  const auto breaks = [&](std::uint32_t upto) {
    return static_cast<std::size_t>(std::count(text.begin(), text.begin() + std::min<std::size_t>(upto, text.size()), '\n'));
  };
  if (end > start && text[end - 1] == '\n') --end;
  return {breaks(start), breaks(end)};
}

// A line's block kind is the low byte of its entry; lines past the table are paragraphs.
std::uint8_t block_kind(const el::EditState& s, std::size_t line) {
  // Only the low byte counts, so an entry of 0x0104 is kind 4. The bounds test lets the table be
  // shorter than the text.
  return line < s.line_kinds.size() ? static_cast<std::uint8_t>(s.line_kinds[line] & 0xFF) : 0;
}

// One line of kind 1 or 2 anywhere in the selection keeps both Tab and Shift+Tab in the field.
// Kind 4 counts only on the first selected line and only without Shift. For example, selected
// kinds 0 and 2 keep Shift+Tab, while a lone line of kind 4 lets it go on to focus traversal.
bool tab_stays_in_field(const el::EditState& s, bool shift) {
  const auto [first, last] = selected_lines(s);
  for (std::size_t l = first; l <= last; ++l) {
    const std::uint8_t k = block_kind(s, l);
    if (k == 1 || k == 2) return true;
  }
  return !shift && block_kind(s, first) == 4;
}

// Has to run before keys::navigate, which would otherwise use Tab to move the focus. Only
// multi-line fields that are not secure and have a binding qualify, and the decision reads the
// current edit state rather than the one stored in the node's field record.
bool rich_tab(KeyTurn& t, const el::EditField* field) {
  if (field == nullptr || !keys::is_named(t.event, NamedKey::Tab)) return false;
  if (t.event.cmd || t.event.alt || t.event.ctrl) return false;
  if (field->single_line != 0 || field->state.secure != 0 || !field->field_callbacks.binding) return false;
  if (!tab_stays_in_field(keys::current_edit(t.rt, *field), t.event.shift)) return false;
  const window_state::FieldRoute& route = t.rt.key_state.field_route;
  return route && route(t.event, false, t.tx);
}

// True means the key is not for the field's editing and should go on to the later stages. Named
// keys that are not listed, such as Left or Enter, do reach the field.
bool skips_field(const el::KeyEvent& e, const el::EditField* field) {
  if (const auto* n = std::get_if<NamedKey>(&e.key)) {
    switch (*n) {
      case NamedKey::PageUp: case NamedKey::PageDown: case NamedKey::Insert: case NamedKey::PrintScreen:
      case NamedKey::ScrollLock: case NamedKey::Pause: case NamedKey::Tab: case NamedKey::ContextMenu:
        return true;
      default:
        return false;
    }
  }
  if (std::holds_alternative<el::FunctionKey>(e.key)) return true;
  if (const auto* c = std::get_if<el::CommandKey>(&e.key)) {
    // Shift is accepted only together with z: Shift+Command+Z passes to the field, while
    // Shift+Command+C is turned away here.
    if (e.alt || e.logo || (e.shift && c->ch != U'z')) return true;
    switch (c->ch) {
      case U'a': case U'c': case U'x': case U'y': case U'z':
        return false;
      case U'b': case U'i': case U'u':
        return field == nullptr || field->rich == 0 || field->state.secure != 0;
      default:
        return true;
    }
  }
  if (keys::is_space(e) && e.alt && !e.cmd && !e.ctrl && !e.logo) return true;
  // A character with Command or Ctrl is a shortcut, not typing. Alt lifts that rule, so characters
  // typed with AltGr, which Windows reports as Ctrl+Alt, still reach the field.
  return el::is_text_key(e.key) && (e.cmd || e.ctrl) && !e.alt;
}

// Covers cut as well as copy. Ctrl is not tested, and the answer is handed to the field route as
// its second argument.
bool is_copy_chord(const el::KeyEvent& e) {
  const auto* c = std::get_if<el::CommandKey>(&e.key);
  return c != nullptr && (c->ch == U'c' || c->ch == U'x') && e.cmd && !e.shift && !e.alt && !e.logo;
}

bool field_editing(KeyTurn& t, const el::EditField* field) {
  if (field == nullptr || skips_field(t.event, field)) return false;
  const window_state::FieldRoute& route = t.rt.key_state.field_route;
  return route && route(t.event, is_copy_chord(t.event), t.tx);
}

bool run_stages(KeyTurn& t) {
  // The physical key attributes what a handler asks for to the key: the
  // application's handlers see the key's own, the built-in behaviours none.
  const std::optional<std::uint8_t> entry_key = t.tx.physical_key;
  // This guard must stay first: any stage placed before it would see the Enter or Escape that
  // belongs to the input method.
  if (composition_guard(t)) return true;
  if (on_key_chain(t) || default_button(t)) return true;
  if (keys::playground_shortcut_and_gate(t) || keys::playground_keys(t)) return true;
  if (!t.rt.focused_key && window_handler(t)) return true;
  const el::EditField* field = t.field();
  // A key in a field ends a click sequence (the next press there counts from
  // one) and the selection drags of the press before it.
  if (field != nullptr) t.rt.input.pointer.presses.reset();
  if (field != nullptr && field_hook(t, *field)) return true;
  t.tx.physical_key.reset();
  if (rich_tab(t, field)) return true;
  if (!keys::chord_mods(t.event) && keys::navigate(t)) return true;
  // The field is asked for again instead of reusing `field`, because the hook and the navigation
  // stage have run since it was read.
  if (field_editing(t, t.field())) return true;
  // The window's handler is application code again, so it gets the key back; the line after it
  // hides the key once more for the built-in selection, menu and scroll stages.
  t.tx.physical_key = entry_key;
  if (window_handler_with_focus(t)) return true;
  t.tx.physical_key.reset();
  if (selection::key_command(t.rt, t.event, t.repeat, t.field() != nullptr, t.tx)) return true;
  if (keys::context_menu_key(t) || keys::keyboard_scroll(t)) return true;
  return keys::playground_escape(t);
}

}  // namespace

// A focused link wins only while its index still fits the node's link list; otherwise the node's
// key is used. When the node is not in the list or has no key, the path decides: "form/row/save"
// gives "save", and a path without a slash is returned whole.
std::optional<std::string> focused_control_name(const window_state::WindowState& rt) {
  if (!rt.focused_key) return std::nullopt;
  if (const std::optional<std::uint32_t> node = focused_node(rt)) {
    const commit::FlatNode& n = rt.nodes[*node];
    const std::optional<std::uint32_t> link = rt.key_state.focus.focused_link;
    if (link && n.text && *link < n.text->links.size()) return n.text->links[*link].target;
    if (n.key) return std::string(*n.key);
  }
  const std::string& path = *rt.focused_key;
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// With a text field focused only that field's composition counts, and the window-wide flag is not
// consulted. An unset window flag means not composing.
bool composing(window_state::WindowState& rt) {
  if (const el::EditField* f = keys::focused_field(rt)) return keys::current_edit(rt, *f).composition.has_value();
  return rt.key_state.window_composing.value_or(false);
}

bool dispatch_key(window_state::WindowState& rt, const el::KeyEvent& event, bool repeat, runtime::Tx& tx) {
  // Taken before any stage runs, since a handler may move the focus and the name must be that of
  // the control the key was pressed on.
  tx.control_name = focused_control_name(rt);
  KeyTurn t{.rt = rt, .event = event, .repeat = repeat, .tx = tx};
  // Auto-repeats of a held modifier are dropped and reported as not taken.
  if (is_modifier(event)) return !repeat && window_key(t);
  tx.repeat = repeat;
  // Must be read before the next statement can set the flag; otherwise the stages could not tell a
  // focus that was already shown from one this very key reveals.
  t.was_visible = rt.key_state.focus.focus_visible || rt.pointer_focus;
  if (!keys::chord_mods(event) && is_navigation_key(event)) rt.key_state.focus.focus_visible = true;
  return run_stages(t);
}

}  // namespace kelp::focus
