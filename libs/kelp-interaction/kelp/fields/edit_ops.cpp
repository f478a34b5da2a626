#include "kelp/fields/edit_ops.h"

#include <algorithm>

#include "kelp/el/wipe.h"
#include "kelp/fields/history.h"
#include "kelp/fields/insert_filter.h"

namespace kelp::edit {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t next_boundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && continuation(text[at])) ++at;
  return at;
}

std::size_t previous_boundary(std::string_view text, std::size_t at) { return at == 0 ? 0 : snap(text, at - 1); }

std::size_t line_start(std::string_view text, std::size_t at) {
  const std::size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

std::size_t line_end(std::string_view text, std::size_t at) {
  const std::size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl;
}

void place(el::EditState& s, std::size_t anchor, std::size_t caret) {
  s.anchor = static_cast<std::uint32_t>(snap(s.text, anchor));
  s.caret = static_cast<std::uint32_t>(snap(s.text, caret));
}

// Moves the caret to `to`; with `extend` the anchor stays, else the selection collapses.
void move_caret(el::EditState& s, std::size_t to, bool extend) { place(s, extend ? s.anchor : to, to); }

// A hidden secret shown as a fixed mask (multi-line) gives no clue to where
// its characters are, so its first edit since the text was set replaces all of it.
bool replaces_whole_secret(const el::EditState& s) {
  return s.hidden() && s.mode == el::LineMode::Multi && !s.text.empty() && s.touched == 0;
}

// `coalesce`: typed text that may join the open typing group of the history.
void replace_range(el::EditState& s, std::size_t start, std::size_t end, std::string_view with, bool coalesce) {
  if (replaces_whole_secret(s)) {
    start = 0;
    end = s.text.size();
  }
  if (!coalesce) history_mut(s);
  std::optional<el::EditSnapshot> before;
  if (s.secure == 0) before = snapshot(s);
  std::string next;
  next.reserve(s.text.size() - (end - start) + with.size());
  next.append(s.text, 0, start).append(with).append(s.text, end);
  el::wipe_assign(s.text, std::move(next));
  const std::size_t caret = start + with.size();
  s.anchor = s.caret = static_cast<std::uint32_t>(caret);
  s.after_edit();
  s.touched = 1;
  record_history(s, std::move(before), coalesce);
}

KeyOutcome replace_selected(el::EditState& s, std::string_view text, bool coalesce) {
  const auto [start, end] = selection(s);
  if (s.composition) {
    el::wipe(s.composition->text);
    s.composition.reset();
  }
  replace_range(s, start, end, text, coalesce);
  return {};
}

void delete_or(el::EditState& s, bool forward) {
  auto [start, end] = selection(s);
  if (start == end) {
    if (forward) end = next_boundary(s.text, end);
    else start = previous_boundary(s.text, start);
  }
  if (start != end) replace_range(s, start, end, {}, false);
}

std::optional<std::string> selected_plain(const el::EditState& s) {
  const auto [start, end] = selection(s);
  if (start == end || s.secure != 0) return std::nullopt;
  return s.text.substr(start, end - start);
}

KeyOutcome command(el::EditState& s, char32_t ch, bool shift) {
  KeyOutcome out;
  switch (ch) {
    case U'a': place(s, 0, s.text.size()); break;
    case U'z':
      if (shift) redo(s);
      else undo(s);
      break;
    case U'y': redo(s); break;
    case U'c': out.clipboard = selected_plain(s); break;
    case U'x':
      out.clipboard = selected_plain(s);
      if (out.clipboard) delete_or(s, false);
      break;
    default: break;
  }
  return out;
}

KeyOutcome named(el::EditState& s, el::NamedKey key, bool shift) {
  KeyOutcome out;
  const std::string_view text = s.text;
  switch (key) {
    case el::NamedKey::Backspace: delete_or(s, false); break;
    case el::NamedKey::Delete: delete_or(s, true); break;
    case el::NamedKey::Left: {
      const auto [start, end] = selection(s);
      move_caret(s, shift || start == end ? previous_boundary(text, s.caret) : start, shift);
      break;
    }
    case el::NamedKey::Right: {
      const auto [start, end] = selection(s);
      move_caret(s, shift || start == end ? next_boundary(text, s.caret) : end, shift);
      break;
    }
    case el::NamedKey::Home: move_caret(s, line_start(text, s.caret), shift); break;
    case el::NamedKey::End: move_caret(s, line_end(text, s.caret), shift); break;
    case el::NamedKey::Enter:
      if (s.composition) break;
      if (s.mode == el::LineMode::Single) out.submit = true;
      else return replace_selection(s, "\n");
      break;
    case el::NamedKey::Escape: out.blur = !s.composition.has_value(); break;
    default: break;
  }
  return out;
}

}  // namespace

KeyOutcome::~KeyOutcome() {
  if (clipboard) el::wipe(*clipboard);
}

std::size_t snap(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() && continuation(text[offset])) --offset;
  return offset;
}

std::pair<std::size_t, std::size_t> selection(const el::EditState& s) {
  const std::size_t a = snap(s.text, s.anchor), c = snap(s.text, s.caret);
  return {std::min(a, c), std::max(a, c)};
}

KeyOutcome on_key(el::EditState& s, const el::KeyEvent& event) {
  if (const auto* t = std::get_if<el::TextKey>(&event.key)) {
    if (event.cmd || event.ctrl) return {};
    return replace_selected(s, t->text, t->text.find('\n') == std::string::npos);
  }
  if (std::holds_alternative<el::ModifierChange>(event.key)) return {};
  // Every other key ends a run of typing: what follows is a new undo step.
  history_mut(s);
  if (const auto* c = std::get_if<el::CommandKey>(&event.key)) return command(s, c->ch, event.shift);
  if (const auto* n = std::get_if<el::NamedKey>(&event.key)) return named(s, *n, event.shift);
  return {};
}

KeyOutcome replace_selection(el::EditState& s, std::string_view text) {
  // Inside a hidden fixed mask the selection means nothing: a caret goes to
  // the end, any selection takes the whole text.
  if (s.hidden() && s.mode == el::LineMode::Multi) {
    const bool collapsed = s.anchor == s.caret;
    const auto length = static_cast<std::uint32_t>(s.text.size());
    s.anchor = collapsed ? length : 0;
    s.caret = length;
  }
  std::string cleaned = filter_inserted_text(s.secure != 0, s.mode, text);
  replace_selected(s, cleaned, false);
  el::wipe(cleaned);
  return {};
}

KeyOutcome paste(el::EditState& s, std::string_view /*html*/, el::PasteMode /*mode*/, std::string_view plain) {
  return replace_selection(s, plain);
}

std::string copy_selection(const el::EditState& s) {
  std::optional<std::string> plain = selected_plain(s);
  if (!plain) return {};
  std::string html;
  for (const char c : *plain) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      default: html += c;
    }
  }
  el::wipe(*plain);
  return html;
}

void select(el::EditState& s, std::size_t anchor, std::size_t caret) {
  place(s, anchor, caret);
  clear_composition(s);
  clear_pending_marks(s);
}

void set_caret(el::EditState& s, std::size_t offset) {
  place(s, offset, offset);
  clear_pending_marks(s);
}

void clear_composition(el::EditState& s) {
  if (!s.composition) return;
  el::wipe(s.composition->text);
  s.composition.reset();
}

void clear_pending_marks(el::EditState& s) { s.pending_marks.reset(); }

}  // namespace kelp::edit
