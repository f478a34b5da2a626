/*
 * Fills a window state's callbacks for text fields: the key route, the field menu opener and the
 * hooks used by pop-ups. Typed keys and the command keys sent by a hook both end in field_key, so
 * a copy gets the same clipboard handling from either source.
 */
#include "kelp/fields/install.h"

#include <optional>
#include <string>
#include <utility>

#include "kelp/el/wipe.h"
#include "kelp/fields/clipboard.h"
#include "kelp/fields/field_menu.h"
#include "kelp/fields/route.h"
#include "kelp/keys/focus.h"
#include "kelp/keys/turn.h"
#include "kelp/window_state/window_state.h"

namespace kelp::fields {
namespace {

// A key for the focused field. A rich copy's HTML joins the plain-text
// clipboard write the edit left, so that the clipboard offers both forms.
bool field_key(window_state::WindowState& rt, const el::KeyEvent& event, bool copy, runtime::Tx& tx) {
  // Filled by key_to_field when the edit yields HTML; it stays empty otherwise, and the clipboard
  // write is then left as it was.
  std::optional<std::string> rich;
  const bool taken = focus::key_to_field(rt, {.event = event, .copy = copy, .rich_copy = &rich}, tx);
  if (rich && tx.clipboard) frame_effects::set_clipboard(tx, {.text = tx.clipboard->text, .html = *rich});
  // Wiped whether or not a clipboard write took it, since the HTML repeats the field's text.
  if (rich) el::wipe(*rich);
  return taken;
}

// These callbacks capture nothing and receive the window state on each call, unlike the two
// lambdas made in install.
window_state::FieldHooks hooks() {
  return {
      .focus_field = [](window_state::WindowState& rt, std::string_view key) { focus::set_focus(rt, std::string(key), false); },
      .focused_field_bound =
          [](window_state::WindowState& rt) {
            const el::EditField* f = keys::focused_field(rt);
            return f != nullptr && static_cast<bool>(f->field_callbacks.binding);
          },
      .command_key =
          [](window_state::WindowState& rt, char code, runtime::Tx& tx) {
            // Sets both cmd and ctrl on the event. Only 'c' and 'x' ask for a copy.
            const el::KeyEvent event{.key = el::CommandKey{static_cast<char32_t>(code)}, .cmd = true, .ctrl = true};
            field_key(rt, event, code == 'c' || code == 'x', tx);
          },
      .replace_range =
          [](window_state::WindowState& rt, std::size_t start, std::size_t end, std::string_view text, runtime::Tx& tx) {
            focus::replace_in_field(rt, start, end, text, tx);
          },
      .learn_spelling = nullptr,
  };
}

}  // namespace

// The lambdas stored in rt hold a reference to rt itself, so it must stay at the same address for
// as long as they can be called.
void install(window_state::WindowState& rt) {
  rt.key_state.field_route = [&rt](const el::KeyEvent& event, bool copy, el::Tx& tx) {
    return field_key(rt, event, copy, tx);
  };
  rt.key_state.field_menu = [&rt](const std::string& key_path, el::Tx& tx, float x, float y) {
    return field_menu::open(rt, key_path, std::nullopt, tx, x, y);
  };
  rt.popups.field_hooks = hooks();
}

}  // namespace kelp::fields
