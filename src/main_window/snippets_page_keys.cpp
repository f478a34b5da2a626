// The Snippets page's keys: the editor's Enter, Escape, Tab and Primary+S,
// and the list's Up, Down, Home and End while no field has the keyboard.

#include <algorithm>

#include "main_window/snippets_page.h"

namespace talvo::main_window {

using kelp::el::NamedKey;

namespace {

// Shift counts here too, so Shift+Enter is not taken as a plain Enter, nor Shift+Down as a list
// move.
bool any_modifier(const kelp::el::KeyEvent& k) { return k.shift || k.cmd || k.alt || k.ctrl || k.logo; }

}  // namespace

// Finds the selected snippet's place, then its neighbour. A draft, or an id that is gone from the
// cache, has no place, so -1 and 2 go to the last row and 1 and -2 to the first. With two snippets
// and the first selected, 1 gives row 1, while -1 gives no target and asks for nothing.
void SnippetsPage::list_move(int how) {
  const std::vector<api::snippet_model::Snippet>* cache = scope_snippets(link->store());
  // An empty list must leave here: size() - 1 is unsigned and would wrap.
  if (!cache || cache->empty()) return;
  list_active = true;
  const std::size_t last = cache->size() - 1;
  std::optional<std::size_t> at;
  if (const auto* saved = std::get_if<snippet_selection::Saved>(&selection)) {
    const auto found = std::find_if(cache->begin(), cache->end(), [&](const auto& s) { return s.id == saved->id; });
    if (found != cache->end()) at = static_cast<std::size_t>(found - cache->begin());
  }
  // how: -1 previous, 1 next, -2 first, 2 last.
  std::optional<std::size_t> to;
  if (!at) {
    to = (how == -1 || how == 2) ? last : 0;
  } else if (how == -1 && *at > 0) {
    to = *at - 1;
  } else if (how == 1 && *at < last) {
    to = *at + 1;
  } else if (how == -2 && *at != 0) {
    to = 0;
  } else if (how == 2 && *at != last) {
    to = last;
  }
  // Asks rather than sets the selection, so that unsaved edits can hold the move in
  // pending_navigation.
  if (to) request_navigation(nav::Snippet{(*cache)[*to].id});
}

void SnippetsPage::select_previous() { list_move(-1); }
void SnippetsPage::select_next() { list_move(1); }
void SnippetsPage::select_first() { list_move(-2); }
void SnippetsPage::select_last() { list_move(2); }

// True means the key was the list's, even where the selection had nowhere to go.
bool SnippetsPage::list_key(const kelp::el::KeyEvent& key) {
  const StoreFacts& store = link->store();
  if (!store.scope || store.loading) return false;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (!named) return false;
  switch (*named) {
    case NamedKey::Enter:
      if (!std::holds_alternative<snippet_selection::Saved>(selection)) return false;
      focus_request = SnippetField::Phrase;
      return true;
    case NamedKey::Up: select_previous(); return true;
    case NamedKey::Down: select_next(); return true;
    case NamedKey::Home: select_first(); return true;
    case NamedKey::End: select_last(); return true;
    default: return false;
  }
}

bool SnippetsPage::on_key(const kelp::el::KeyEvent& key) {
  const bool phrase_focused = phrase_edit.focused;
  const bool text_focused = text_edit.focused;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (named && *named == NamedKey::Enter) {
    if (any_modifier(key)) return false;
    if (phrase_focused) {
      focus_request = SnippetField::Text;
      return true;
    }
    // Left to the field, whose submit handler puts in the line break.
    if (text_focused) return false;
    return list_key(key);
  }
  if (named && *named == NamedKey::Escape) {
    if (any_modifier(key)) return false;
    // Swallowed while a change is under way, so that Escape drops neither edits nor a prompt
    // before the result is in.
    if (change) return true;
    // Each press undoes one thing: with edits and a held move, the first Escape drops the move and
    // the second the edits.
    if (confirm_delete) {
      confirm_delete = false;
      return true;
    }
    if (pending_navigation) {
      pending_navigation.reset();
      return true;
    }
    if (is_dirty() || std::holds_alternative<snippet_selection::New>(selection)) {
      discard();
      return true;
    }
    return false;
  }
  if (named && *named == NamedKey::Tab) {
    if (!any_modifier(key)) {
      if (phrase_focused) {
        focus_request = SnippetField::Text;
        return true;
      }
      // Tab in the Text field is consumed without a move; outside both fields it is passed on.
      return text_focused;
    }
    if (key.shift && !key.alt && !key.ctrl && text_focused) {
      focus_request = SnippetField::Phrase;
      return true;
    }
    // Other modifiers: the Text field keeps the key from moving the focus.
    return text_focused;
  }
  if (const auto* command = std::get_if<kelp::el::CommandKey>(&key.key)) {
    if (key.cmd && !key.shift && !key.alt && (command->ch == 's' || command->ch == 'S')) {
      save();
      return true;
    }
  }
  if (any_modifier(key) || phrase_focused || text_focused) return false;
  return list_key(key);
}

}  // namespace talvo::main_window
