#include "kelp/fields/route.h"

#include <functional>
#include <utility>
#include <variant>

#include "kelp/el/wipe.h"
#include "kelp/fields/clipboard.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/focused_layout.h"
#include "kelp/fields/ime.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/tab_order.h"
#include "kelp/keys/turn.h"
#include "kelp/window/runtime_keys.h"
#include "kelp/window_state/window_state.h"

namespace kelp::focus {
namespace {

// The field's settings and handlers, copied before any handler runs: a
// handler may replace the state that the field record lives in.
struct Bound {
  std::string key;
  el::FieldCallbacks calls;
  bool animate = true;
  bool rich = false;
};

std::optional<Bound> bound_field(const window_state::WindowState& rt) {
  if (!rt.focused_key) return std::nullopt;
  const el::EditField* field = keys::focused_field(rt);
  if (field == nullptr || !field->field_callbacks.binding) return std::nullopt;
  return Bound{.key = *rt.focused_key, .calls = field->field_callbacks, .animate = field->animate,
               .rich = field->rich != 0};
}

// The text before the edit, for the change test; zero-filled when it goes
// (the field may be secure).
struct Snapshot {
  std::optional<std::string> text;
  ~Snapshot() {
    if (text) el::wipe(*text);
  }
  bool differs(const std::string& now) const { return !text || text->size() != now.size() || *text != now; }
};

// Fetches the application's edit state afresh: a handler may replace it.
using EditAccess = std::function<el::EditState&()>;
using EditStep = std::function<edit::KeyOutcome(const EditAccess&)>;

// The one routine around an editing step.
bool route(window_state::WindowState& rt, runtime::Tx& tx, const EditStep& step) {
  const std::optional<Bound> field = bound_field(rt);
  if (!field) return false;
  const el::HandlerStates states = rt.handler_states();
  const EditAccess edit_state = [&]() -> el::EditState& { return field->calls.binding(states); };
  if (const el::EditField* record = keys::focused_field(rt)) sync_edit_focus(*record, states, true);
  // A rich element makes its state rich: the formatting keys and rich
  // line breaks act on it.
  if (field->rich) edit_state().rich = true;
  Snapshot before;
  if (field->calls.on_change) before.text = edit_state().text;
  edit::KeyOutcome outcome = step(edit_state);
  // Marked after the step: the step may still treat the state as untouched.
  edit_state().touched = 1;
  if (tx.repeat) outcome.submit = outcome.blur = false;
  tx.instant_flag = !field->animate;
  rt.fields.text_edit = true;
  if (field->calls.on_change && before.differs(edit_state().text)) {
    field->calls.on_change(states, tx);
    edit_state().edited = 1;
  }
  if (outcome.clipboard) frame_effects::set_clipboard_text(tx, std::move(*outcome.clipboard));
  if (outcome.blur) set_focus(rt, std::nullopt, rt.key_state.focus.focus_visible);
  if (outcome.submit) {
    if (field->calls.on_submit) {
      if (window::interaction_tracing(rt)) rt.interaction_log.push("submit " + field->key);
      tx.instant_flag = false;
      field->calls.on_submit(states, tx);
    } else {
      press_default(rt, tx);
    }
  }
  return true;
}

// Text that reaches a field ends the pointer's claim on it: the next press
// there counts from one.
void forget_field_press(window_state::WindowState& rt) { rt.input.pointer.presses.last.reset(); }

}  // namespace

// A cut whose copy cannot reach a clipboard keeps its text: it becomes a copy
// (which goes nowhere) and the log says the copy failed.
el::KeyEvent cut_or_copy(window_state::WindowState& rt, const el::KeyEvent& event) {
  const auto* c = std::get_if<el::CommandKey>(&event.key);
  if (c == nullptr || c->ch != U'x' || !rt.clipboard.writable || rt.clipboard.writable()) return event;
  window::log_interaction(rt, "copy failed: no clipboard");
  el::KeyEvent copy = event;
  copy.key = el::CommandKey{U'c'};
  return copy;
}

bool key_to_field(window_state::WindowState& rt, const FieldKey& key, runtime::Tx& tx) {
  return route(rt, tx, [&](const EditAccess& state) {
    forget_field_press(rt);
    el::EditState& s = state();
    const std::optional<Bound> field = bound_field(rt);
    const el::KeyEvent event = cut_or_copy(rt, key.event);
    if (key.copy && key.rich_copy != nullptr && field && field->rich && s.secure == 0) {
      std::string html = edit::copy_selection(s);
      if (!html.empty()) *key.rich_copy = std::move(html);
    }
    // Laid out before the key: Up and Down keep the caret's column on the
    // lines as the field shows them. Only the named keys read those lines; for
    // any other the field's layout is not looked for, which compares the whole
    // text and lays out one the application changed since the frame.
    const std::optional<base::Rc<text::ParaLayout>> layout =
        std::holds_alternative<el::NamedKey>(event.key) ? elements::focused_text_layout(rt, s) : std::nullopt;
    return edit::on_key(s, event, layout ? layout->get() : nullptr);
  });
}

bool text_to_field(window_state::WindowState& rt, const el::PasteRequest& paste, const el::PasteHandler* handler,
                   runtime::Tx& tx) {
  return route(rt, tx, [&](const EditAccess& state) -> edit::KeyOutcome {
    forget_field_press(rt);
    if (handler != nullptr && *handler && (*handler)(rt.handler_states(), paste, tx)) return {};
    el::EditState& s = state();
    const std::optional<Bound> field = bound_field(rt);
    if (paste.html && field && field->rich && s.secure == 0) return edit::paste(s, *paste.html, paste.text, paste.own_rich);
    if (!paste.text.empty()) return edit::replace_selection(s, paste.text);
    // An empty clipboard pastes nothing: deleting the selection would lose
    // text the user never asked to remove.
    return {};
  });
}

bool ime_to_field(window_state::WindowState& rt, const input::ImeEvent& event, runtime::Tx& tx) {
  return route(rt, tx, [&](const EditAccess& state) {
    forget_field_press(rt);
    return edit::input::on_ime(state(), event);
  });
}

bool replace_in_field(window_state::WindowState& rt, std::size_t start, std::size_t end, std::string_view text,
                      runtime::Tx& tx) {
  return route(rt, tx, [&](const EditAccess& state) {
    el::EditState& s = state();
    edit::select(s, start, end);
    return edit::replace_selection(s, text);
  });
}

}  // namespace kelp::focus
