// The Words page's keys: Enter in either field, the Escape rules, and the
// list's Enter, F2, Backspace, Delete, Up, Down, Home and End while no field
// has the keyboard.

#include "main_window/words_page.h"

namespace talvo::main_window {

using kelp::el::NamedKey;

namespace {

// Shift counts too, so Shift+Enter or Shift+Down is passed on instead of acting on the page.
bool modified(const kelp::el::KeyEvent& k) { return k.shift || k.cmd || k.alt || k.ctrl || k.logo; }

}  // namespace

// Each press undoes one layer. While an edit is queued or being saved the editor stays open and
// the key is passed on.
bool DictionaryPage::escape() {
  if (confirm_remove) {
    cancel_remove();
    return true;
  }
  if (pending_navigation) {
    pending_navigation.reset();
    return true;
  }
  if (editing && !saving_edit()) {
    cancel_edit();
    return true;
  }
  return false;
}

bool DictionaryPage::list_key(const kelp::el::KeyEvent& key) {
  if (tab != WordsTab::Spellings || !words) return false;
  const auto* function = std::get_if<kelp::el::FunctionKey>(&key.key);
  const bool f2 = function && function->number == 2;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (!named && !f2) return false;
  // named is dereferenced only when f2 is false, and the check above has then made sure it is not
  // null.
  if (f2 || *named == NamedKey::Enter) {
    // Enter answers an open confirmation before anything else; F2 skips it and edits the selected
    // word.
    if (!f2 && confirm_remove) {
      remove(std::string(*confirm_remove));
      return true;
    }
    if (!selected) return false;
    begin_edit(std::string(*selected));
    return true;
  }
  switch (*named) {
    case NamedKey::Backspace:
    case NamedKey::Delete:
      if (!selected) return false;
      // The key counts as handled even when ask_remove declines, for instance during a save.
      ask_remove(std::string(*selected));
      return true;
    case NamedKey::Up: select_previous(); return true;
    case NamedKey::Down: select_next(); return true;
    case NamedKey::Home: select_first(); return true;
    case NamedKey::End: select_last(); return true;
    default: return false;
  }
}

bool DictionaryPage::on_key(const kelp::el::KeyEvent& key) {
  const bool spellings = tab == WordsTab::Spellings;
  // A focus flag counts only while the Spellings tab is shown.
  const bool add_focused = add_edit.focused && spellings;
  const bool editor_focused = edit_edit.focused && spellings;
  const auto* named = std::get_if<NamedKey>(&key.key);
  if (named && *named == NamedKey::Enter) {
    if (modified(key)) return false;
    if (add_focused) {
      submit_add();
      return true;
    }
    if (editor_focused) {
      save_edit();
      return true;
    }
    return list_key(key);
  }
  if (named && *named == NamedKey::Escape) {
    if (modified(key)) return false;
    return escape();
  }
  // A focused field keeps its other keys, so Delete there does not ask to remove the selected
  // word.
  if (add_focused || editor_focused || modified(key)) return false;
  return list_key(key);
}

}  // namespace talvo::main_window
