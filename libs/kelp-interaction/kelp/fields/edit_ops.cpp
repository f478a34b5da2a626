/*
 * Turns a key, a replacement or a paste into a change of a field's EditState. on_key syncs the
 * state, then sends text, command and named keys down separate paths. Typed text, deletions and
 * plain replacements meet in replace_range, while rich line breaks and block changes go to the
 * rich-edit helpers and a formatted paste does its own splicing. For text that is not secure the
 * order is fixed: sync, take the undo snapshot, change the text, record the step. Secure text has
 * its own branch, which rebuilds the string and records no step. What the runtime must do next
 * comes back in a KeyOutcome.
 */
#include "kelp/fields/edit_ops.h"

#include <algorithm>
#include <span>

#include "kelp/el/wipe.h"
#include "kelp/fields/history.h"
#include "kelp/fields/html_export.h"
#include "kelp/fields/html_import.h"
#include "kelp/fields/insert_filter.h"
#include "kelp/fields/rich_edit.h"
#include "kelp/text/visual_lines.h"

namespace kelp::edit {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so masking the top two bits tells them from
// ASCII and lead bytes.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The search starts one byte before `at`, so a caret resting on a line feed still belongs to the
// line that feed ends. In "ab\ncd", 4 gives 3 and 2 gives 0. At 0 the subtraction would wrap round
// and search the whole text, hence the guard.
std::size_t line_start(std::string_view text, std::size_t at) {
  const std::size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  return nl == std::string_view::npos ? 0 : nl + 1;
}

// A line feed at `at` itself counts, so a caret already at the end of its line stays there.
std::size_t line_end(std::string_view text, std::size_t at) {
  const std::size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl;
}

// Moves both ends without touching the composition or the pending marks; callers that must drop
// those do so themselves.
void place(el::EditState& s, std::size_t anchor, std::size_t caret) {
  s.anchor = static_cast<std::uint32_t>(snap(s.text, anchor));
  s.caret = static_cast<std::uint32_t>(snap(s.text, caret));
}

// A hidden secret shown as a fixed mask (multi-line) gives no clue to where
// its characters are, so its first edit since the text was set replaces all of it.
bool replaces_whole_secret(const el::EditState& s) {
  return s.hidden() && s.mode == el::LineMode::Multi && !s.text.empty() && s.touched == 0;
}

// `coalesce`: typed text that may join the open typing group of the history.
// `synced`: the caller has just run the structure sync and changed nothing since.
void replace_range(el::EditState& s, std::size_t start, std::size_t end, std::string_view with, bool coalesce,
                   bool synced = false) {
  // Secure text has no pill widening, mark splicing or snapshot: the string is rebuilt and the
  // state synced again.
  if (s.secure != 0) {
    if (replaces_whole_secret(s)) {
      start = 0;
      end = s.text.size();
    }
    if (!coalesce) history_mut(s);
    std::string next;
    // Reserving the full size first keeps the appends from reallocating, which would leave partial
    // copies of the secret in freed memory.
    next.reserve(s.text.size() - (end - start) + with.size());
    next.append(s.text, 0, start).append(with).append(s.text, end);
    el::wipe_assign(s.text, std::move(next));
    s.anchor = s.caret = static_cast<std::uint32_t>(start + with.size());
    s.after_edit();
    // Ends the whole-secret rule: with `touched` set, the next edit of a fixed mask adds to the
    // text instead of replacing it.
    s.touched = 1;
    return;
  }
  // The sync has to come before the pill widening and the mark scan, which rely on marks in normal
  // form. A caller that has just synced skips it through `synced`.
  if (!synced) s.after_edit();
  // Synced: the marks are in their normal form, so the scans below stop past the range.
  widen_to_pills(s, start, end, true);
  if (!coalesce) history_mut(s);
  // With `end` at 0, `end - 1` would wrap round to a huge offset, so the scan gets an empty span.
  const std::span<const el::Mark> reaching =
      end == 0 ? std::span<const el::Mark>{} : marks_starting_by(s, end - 1, true);
  const bool pill_in_range = std::any_of(reaching.begin(), reaching.end(), [&](const el::Mark& m) {
    return m.kind == el::MarkKind::Pill && m.range.start < end && start < m.range.end;
  });
  // Putting back the same text moves the caret and records no undo step. Pending marks or a pill
  // in the range rule this out, because then the edit can change the structure even though the
  // letters match.
  if (std::string_view(s.text).substr(start, end - start) == with && !s.pending_marks && !pill_in_range) {
    s.anchor = s.caret = static_cast<std::uint32_t>(start + with.size());
    clear_composition(s);
    s.touched = 1;
    return;
  }
  // The snapshot must precede the splice, and record_history gets it afterwards together with the
  // changed state.
  std::optional<el::EditSnapshot> before = step_start(s);
  MarkKinds typing;
  // Worked out while the pending marks are still set and the range still holds its old text; the
  // next two steps change both.
  if (!with.empty()) typing = typing_marks_for(s, start, end, true);
  s.pending_marks.reset();
  // Synced above; what ran since changed only the range, the history and the pending marks.
  splice_synced(s, start, end, with, typing);
  record_history(s, std::move(before), coalesce);
}

// Drops the pre-edit, zero-filled, before the edit, and passes `coalesce` and `synced` on
// unchanged to replace_range.
KeyOutcome replace_selected(el::EditState& s, std::string_view text, bool coalesce, bool synced = false) {
  const auto [start, end] = selection(s);
  if (s.composition) {
    el::wipe(s.composition->text);
    s.composition.reset();
  }
  replace_range(s, start, end, text, coalesce, synced);
  return {};
}

// An empty range does nothing, so deleting a word or line where there is none to delete leaves no
// undo step.
void delete_range(el::EditState& s, std::size_t start, std::size_t end) {
  if (start < end) replace_range(s, start, end, {}, false);
}

bool hidden_untouched(const el::EditState& s) { return s.hidden() && !s.text.empty() && s.touched == 0; }

// Backspace and Delete, and also the second half of a cut. A selection goes first, whatever the
// modifiers. After that, Backspace tries the block rule at a line's start, then the line, the word
// and the grapheme.
void delete_or(el::EditState& s, bool forward, const el::KeyEvent& e) {
  auto [start, end] = selection(s);
  if (start != end || hidden_untouched(s)) {
    replace_range(s, start, end, {}, false);
    return;
  }
  const std::string_view text = s.text;
  if (forward) {
    if (end >= text.size()) return;
    delete_range(s, start, (e.ctrl || e.alt) ? word_right(s, end) : next_grapheme_boundary(text, end));
    return;
  }
  const std::size_t v = s.line_of(start);
  const el::BlockAttr block = s.block(v);
  const bool word = e.ctrl || e.alt;
  const bool line = e.cmd && !e.ctrl;
  // A plain Backspace at the start of a formatted line changes the block before it removes text. A
  // soft continuation line is left out and loses the break before it like ordinary text.
  if (!line && !word && start == line_start(text, start) && !s.soft(v) && block.kind != el::BlockKind::Paragraph) {
    switch (block.kind) {
      case el::BlockKind::Bullet:
      case el::BlockKind::Numbered:
        // A list item steps out one level per press: from level 2 it takes two presses to reach
        // level 0 and a third to become a paragraph.
        if (block.level > 0) set_block(s, block.kind, static_cast<std::uint8_t>(block.level - 1));
        else set_block(s, el::BlockKind::Paragraph, 0);
        return;
      default: {
        const auto [ls, le] = s.line_range(v);
        // Quote and code lines turn into a paragraph when they are empty or open the text;
        // otherwise the line joins the one above.
        if (start == 0 || ls >= le) set_block(s, el::BlockKind::Paragraph, 0);
        else delete_range(s, prev_grapheme_boundary(text, start), start);
        return;
      }
    }
  }
  if (start == 0) return;
  // The line test comes before the word test, so Command with Alt deletes to the line's start. In
  // a hidden field the deletion runs to the start of the text, so it does not show where a line
  // feed is.
  if (line) delete_range(s, s.hidden() ? 0 : line_start(text, start), start);
  else if (word) delete_range(s, word_left(s, start), start);
  else delete_range(s, prev_grapheme_boundary(text, start), start);
}

// Gives nullopt, not an empty string, when nothing may be copied, so the outcome then carries no
// clipboard text at all.
std::optional<std::string> selected_plain(const el::EditState& s) {
  const auto [start, end] = selection(s);
  if (start == end || s.secure != 0) return std::nullopt;
  return s.text.substr(start, end - start);
}

KeyOutcome command(el::EditState& s, char32_t ch, const el::KeyEvent& e) {
  KeyOutcome out;
  switch (ch) {
    case U'a':
      place(s, 0, s.text.size());
      s.pending_marks.reset();
      break;
    case U'b': case U'i': case U'u':
      if (const std::optional<el::MarkKind> k = format_shortcut_kind(s, e)) apply_mark(s, el::PendingMark{*k, std::nullopt});
      break;
    case U'z':
      if (e.shift) redo(s);
      else undo(s);
      break;
    case U'y': redo(s); break;
    case U'c': out.clipboard = selected_plain(s); break;
    case U'x':
      out.clipboard = selected_plain(s);
      // Cut deletes just what it has copied: with an empty selection or a secure field the text
      // stays. The default event has no modifiers, and the selection is what gets removed.
      if (out.clipboard) delete_or(s, false, {});
      break;
    default: break;
  }
  return out;
}

// The checks run from the general to the particular: an open composition swallows the key, a
// single-line field submits, a secure or plain field breaks the line, and after that the block at
// the selection's start decides.
KeyOutcome enter(el::EditState& s, const el::KeyEvent& e) {
  KeyOutcome out;
  if (s.composition) return out;
  if (s.mode == el::LineMode::Single) {
    out.submit = true;
    return out;
  }
  // Plain fields (no rich-text structure asked for) keep the plain rule: a
  // line feed over the selection.
  if (s.secure != 0 || !s.rich) {
    // In a multi-line secret Enter adds a line feed, so Command or Control with Enter is the way
    // to submit.
    if (s.secure != 0 && (e.cmd || e.ctrl)) {
      out.submit = true;
      return out;
    }
    return replace_selection(s, "\n");
  }
  const auto [start, end] = selection(s);
  const std::size_t v = s.line_of(start);
  const el::BlockAttr block = s.block(v);
  const auto [ls, le] = s.line_range(v);
  const bool empty_line = ls >= le;
  const bool collapsed = start == end;
  if (e.shift) {
    insert_line_break(s, block, s.rich);
    return out;
  }
  if (e.alt) {
    insert_line_break(s, block, false);
    return out;
  }
  switch (block.kind) {
    case el::BlockKind::Paragraph:
      out.submit = true;
      break;
    case el::BlockKind::Bullet:
    case el::BlockKind::Numbered:
    case el::BlockKind::Quote:
      // Enter on an empty item or quote line ends the block there instead of adding another empty
      // line.
      if (collapsed && empty_line) set_block(s, el::BlockKind::Paragraph, 0);
      else insert_line_break(s, block, false);
      break;
    case el::BlockKind::Code:
      // An empty code line leaves the block only when no code line follows. With code below it,
      // Enter adds a line, so the block is not split in two.
      if (collapsed && empty_line && !(v + 1 < s.line_kinds.size() && s.block(v + 1).kind == el::BlockKind::Code)) {
        set_block(s, el::BlockKind::Paragraph, 0);
      } else {
        insert_line_break(s, {el::BlockKind::Code, block.level}, false);
      }
      break;
  }
  return out;
}

// The first selected line decides: on a code line Tab replaces the selection with a tab character,
// elsewhere it indents lists. Shift outdents in both cases.
void tab(el::EditState& s, const el::KeyEvent& e) {
  if (e.cmd || e.alt || e.ctrl || s.secure != 0 || s.mode == el::LineMode::Single) return;
  const std::size_t v = selected_lines(s).first;
  if (e.shift) {
    outdent_lists(s);
  } else if (s.block(v).kind == el::BlockKind::Code) {
    const auto [start, end] = selection(s);
    replace_range(s, start, end, "\t", true);
  } else {
    indent_lists(s);
  }
}

// The start or end of the caret's line: the visual line of the layout when
// there is one, else the line between line feeds. A hidden secret has no
// lines to show: its ends.
std::size_t line_edge(const el::EditState& s, const text::ParaLayout* layout, bool to_end) {
  const auto length = static_cast<std::uint32_t>(s.text.size());
  if (s.hidden()) return to_end ? length : 0;
  if (layout != nullptr) return s.to_text_offset(text::line_edge(*layout, std::min(s.caret, length), to_end));
  return to_end ? line_end(s.text, s.caret) : line_start(s.text, s.caret);
}

// Where Up or Down takes the caret: one visual line up or down at its x;
// from the first line up to the start, from the last down to the end.
std::size_t vertical_target(const el::EditState& s, const text::ParaLayout* layout, bool down, const el::KeyEvent& e) {
  const std::size_t length = s.text.size();
  const std::size_t edge = down ? length : 0;
  if ((e.cmd && !e.ctrl) || s.hidden() || layout == nullptr) return edge;
  const std::optional<std::uint32_t> a = text::vertical_neighbour(*layout, s.to_display_offset(s.caret), down);
  if (!a) return length;
  const std::size_t t = s.to_text_offset(*a);
  // A neighbour that maps back to the caret would leave the key without effect, so the move goes
  // on to the end of the text it heads for.
  return t == s.caret ? edge : std::min(t, length);
}

// Vertical moves start from the caret: a selection is not collapsed first.
void move_vertically(el::EditState& s, std::size_t target, bool extend) {
  if (!extend) {
    set_caret(s, target);
    return;
  }
  // Extending moves the caret and leaves the anchor. The pill check has to follow, since a
  // vertical move can land inside a pill's label.
  s.caret = static_cast<std::uint32_t>(snap(s.text, target));
  s.snap_out_of_pills();
  clear_pending_marks(s);
}

// Command alone moves by line, Control or Alt by word, and Control wins when held with Command.
// `text` views the state's own string, so it must not be read after a branch has edited it.
KeyOutcome named(el::EditState& s, el::NamedKey key, const el::KeyEvent& e, const text::ParaLayout* layout) {
  KeyOutcome out;
  const bool shift = e.shift;
  const std::string_view text = s.text;
  const bool bare = !e.shift && !e.cmd && !e.alt && !e.ctrl;
  switch (key) {
    case el::NamedKey::Backspace: delete_or(s, false, e); break;
    case el::NamedKey::Delete: delete_or(s, true, e); break;
    case el::NamedKey::Left: {
      std::size_t target;
      if (e.cmd && !e.ctrl) target = line_edge(s, layout, false);
      else if (e.ctrl || e.alt) target = word_left(s, s.caret);
      else target = prev_grapheme_boundary(text, s.caret);
      step_caret(s, target, shift);
      break;
    }
    case el::NamedKey::Right: {
      // An unmodified Right, or Down below, at the end of a closing block adds a paragraph after
      // it, so the caret can get out of the block.
      if (bare && can_exit_block_at_end(s)) {
        append_paragraph(s);
        break;
      }
      std::size_t target;
      if (e.cmd && !e.ctrl) target = line_edge(s, layout, true);
      else if (e.ctrl || e.alt) target = word_right(s, s.caret);
      else target = next_grapheme_boundary(text, s.caret);
      step_caret(s, target, shift);
      break;
    }
    case el::NamedKey::Up: move_vertically(s, vertical_target(s, layout, false, e), shift); break;
    case el::NamedKey::Down:
      if (bare && can_exit_block_at_end(s)) {
        append_paragraph(s);
        break;
      }
      move_vertically(s, vertical_target(s, layout, true, e), shift);
      break;
    case el::NamedKey::Home: place_caret(s, e.ctrl ? 0 : line_edge(s, layout, false), shift); break;
    case el::NamedKey::End: place_caret(s, e.ctrl ? text.size() : line_edge(s, layout, true), shift); break;
    case el::NamedKey::Enter: return enter(s, e);
    case el::NamedKey::Tab: tab(s, e); break;
    // While a composition is open, Escape does not leave the field.
    case el::NamedKey::Escape: out.blur = !s.composition.has_value(); break;
    default: break;
  }
  return out;
}

bool caret_key(el::NamedKey k) {
  switch (k) {
    case el::NamedKey::Left: case el::NamedKey::Right: case el::NamedKey::Up: case el::NamedKey::Down:
    case el::NamedKey::Home: case el::NamedKey::End:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Moving an optional leaves it engaged, so this also runs on a moved-from outcome and wipes
// whatever the move left in the string.
KeyOutcome::~KeyOutcome() {
  if (clipboard) el::wipe(*clipboard);
}

// Clamps first, then steps back over continuation bytes: in "aé" (3 bytes) offset 2 becomes 1,
// while 3 and 9 both give 3. The end of the text is a boundary and is never read as a byte.
std::size_t snap(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() && continuation(text[offset])) --offset;
  return offset;
}

std::pair<std::size_t, std::size_t> selection(const el::EditState& s) {
  const std::size_t a = snap(s.text, s.anchor), c = snap(s.text, s.caret);
  return {std::min(a, c), std::max(a, c)};
}

KeyOutcome on_key(el::EditState& s, const el::KeyEvent& event, const text::ParaLayout* layout) {
  if (std::holds_alternative<el::ModifierChange>(event.key)) return {};
  // The application may have written the state directly since the last key, so it is synced before
  // any offset or mark is used.
  s.after_edit();
  if (s.hidden() && s.mode == el::LineMode::Multi) {
    const auto length = static_cast<std::uint32_t>(s.text.size());
    // The anchor must be set first, as the test compares it with the old caret. A bare caret goes
    // to the end and any selection becomes the whole text.
    s.anchor = s.anchor == s.caret ? length : 0;
    s.caret = length;
    if (const auto* n = std::get_if<el::NamedKey>(&event.key); n != nullptr && caret_key(*n)) {
      // Inside a fixed mask no caret key moves by character: with Shift it selects everything,
      // without it the caret goes to the end, even for Left or Home.
      s.anchor = event.shift ? 0 : length;
      return {};
    }
  }
  if (const auto* t = std::get_if<el::TextKey>(&event.key)) {
    // Text with Command or Control is a shortcut, not typing, unless Alt is held too, as for AltGr
    // characters, which Windows reports as Control with Alt.
    if ((event.cmd || event.ctrl) && !event.alt) return {};
    if (t->text == " " && event.alt && !event.cmd && !event.ctrl && !event.logo) return {};
    const bool line_break = t->text.find_first_of("\r\n") != std::string::npos;
    // Text holding a line break ends the open typing group and does not join one, so it can be
    // undone apart from the letters before it.
    if (line_break) history_mut(s);
    // Text that the filter empties leaves the selection alone here, unlike in replace_selection,
    // where it deletes it.
    std::string cleaned = filter_inserted_text(s.secure != 0, s.mode, t->text);
    // Synced on entry above; what ran since touched only the history.
    if (!cleaned.empty()) replace_selected(s, cleaned, !line_break, true);
    el::wipe(cleaned);
    return {};
  }
  // Every other key ends a run of typing: what follows is a new undo step.
  history_mut(s);
  if (const auto* c = std::get_if<el::CommandKey>(&event.key)) {
    // Shift is accepted for z alone, where it means redo.
    if (event.alt || event.logo || (event.shift && c->ch != U'z')) return {};
    return command(s, c->ch, event);
  }
  if (const auto* n = std::get_if<el::NamedKey>(&event.key)) return named(s, *n, event, layout);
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
  // The cleaned text is applied even when empty, which is how an empty replacement deletes the
  // selection.
  std::string cleaned = filter_inserted_text(s.secure != 0, s.mode, text);
  replace_selected(s, cleaned, false);
  el::wipe(cleaned);
  return {};
}

namespace {

// Soft breaks alone do not count as formatting; a mark or a block other than a paragraph does.
bool formatted(const el::EditState& p) {
  return !p.marks.empty() ||
         std::any_of(p.line_kinds.begin(), p.line_kinds.end(), [](std::uint16_t e) { return el::block_attr(e).kind != el::BlockKind::Paragraph; });
}

bool control_or_separator(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

// A single-line field takes pasted lines joined by spaces, the marks moved
// with their text.
void flat_insert(el::EditState& s, const el::EditState& parsed, std::size_t start, std::size_t end) {
  const std::string_view t = parsed.text;
  std::string flat;
  // Maps a byte offset of the parsed text to its offset in `flat`, with one extra entry for the
  // end. "a\n\nb" becomes "a b" with the map 0, 1, 2, 2, 3, so a mark on [3, 4) moves to [2, 3).
  std::vector<std::uint32_t> map(t.size() + 1, 0);
  for (std::size_t i = 0; i < t.size();) {
    std::size_t n = 1;
    const auto b = static_cast<unsigned char>(t[i]);
    char32_t c = b;
    if (b >= 0x80) {
      // The lead byte gives the length, and the mask below keeps its payload bits: 0xC3 gives 2
      // bytes and payload 3, and with 0xA9 after it the character is 0xE9.
      n = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
      n = std::min(n, t.size() - i);
      c = b & (0x7F >> n);
      for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    }
    for (std::size_t k = 0; k < n; ++k) map[i + k] = static_cast<std::uint32_t>(flat.size());
    if (c == '\n') {
      // A run of line feeds gives one space, and leading ones give none.
      if (!flat.empty() && flat.back() != ' ') flat += ' ';
    } else if (!control_or_separator(c)) {
      flat.append(t.substr(i, n));
    }
    i += n;
  }
  map[t.size()] = static_cast<std::uint32_t>(flat.size());
  splice(s, start, end, flat, {});
  el::wipe(flat);
  for (const el::Mark& m : parsed.marks) {
    const std::size_t a = map[std::min<std::size_t>(m.range.start, t.size())] + start;
    const std::size_t b = map[std::min<std::size_t>(m.range.end, t.size())] + start;
    // A mark whose text was all dropped has equal ends by now and is left out.
    if (a < b) s.marks.push_back({m.kind, {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)}, m.value});
  }
  s.normalize_marks();
}

// A multi-line field takes the pasted lines with their blocks, soft breaks
// and marks; the first pasted line joins the line the paste lands in.
void structured_insert(el::EditState& s, const el::EditState& parsed, std::size_t start, std::size_t end) {
  // Deleting the selection first makes the line facts below describe the line the paste really
  // lands in. They are read before the insertion, which would make an empty line look full.
  if (start < end) splice(s, start, end, {}, {});
  const std::size_t v = s.line_of(start);
  const auto [ls, le] = s.line_range(v);
  const bool paragraph_target = v >= s.line_kinds.size() || s.block(v).kind == el::BlockKind::Paragraph;
  const bool empty_line = ls >= le;
  splice(s, start, start, parsed.text, {});
  const std::size_t n = parsed.line_kinds.size();
  const auto put = [&](std::size_t line, std::uint16_t entry) {
    if (line < s.line_kinds.size()) s.line_kinds[line] = entry;
  };
  if (n == 1) {
    // A single pasted line hands over its block only to an empty paragraph; in a line with text it
    // goes in as inline text.
    if (paragraph_target && empty_line && parsed.block(0).kind != el::BlockKind::Paragraph) put(v, parsed.line_kinds[0]);
  } else if (n > 1) {
    // With several lines, the target keeps its block when the paste lands mid-line. "x\ny" pasted
    // between "ab" and "cd" gives "abx" in the old block and "ycd" in the block of "y".
    if (paragraph_target && (empty_line || start == ls)) put(v, parsed.line_kinds[0]);
    for (std::size_t i = 1; i < n; ++i) put(v + i, parsed.line_kinds[i]);
  }
  for (const std::uint32_t k : parsed.soft_breaks) {
    if (v + k != 0) s.soft_breaks.push_back(static_cast<std::uint32_t>(v + k));
  }
  for (const el::Mark& m : parsed.marks) {
    s.marks.push_back({m.kind,
                       {static_cast<std::uint32_t>(m.range.start + start), static_cast<std::uint32_t>(m.range.end + start)},
                       m.value});
  }
  // Marks and soft breaks were appended out of order; this sync brings them back into normal form.
  s.after_edit();
}

}  // namespace

KeyOutcome paste(el::EditState& s, std::string_view html, std::string_view plain, bool own_rich) {
  if (s.secure != 0) return replace_selection(s, plain);
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  if (std::all_of(html.begin(), html.end(), space)) return replace_selection(s, plain);
  el::EditState parsed = html::parse(html);
  // Removes the marks and keeps their text, so a foreign pill arrives as plain words.
  if (!own_rich) std::erase_if(parsed.marks, [](const el::Mark& m) { return m.kind == el::MarkKind::Pill; });
  // The parsed state takes over the field's kinds before its own sync, so the formatting test
  // below judges what is left under the field's settings.
  parsed.format_kinds = s.format_kinds;
  parsed.block_kinds = s.block_kinds;
  parsed.after_edit();
  if (!plain.empty() && (parsed.text.empty() || !formatted(parsed))) return replace_selection(s, plain);
  const std::string_view fallback = plain.empty() ? std::string_view(parsed.text) : plain;
  if (!s.rich) return replace_selection(s, fallback);
  s.after_edit();
  // An unset mode counts as multi-line here.
  const bool structured = s.mode == el::LineMode::Multi || !s.mode;
  const auto [start, end] = selection(s);
  if (structured && s.block(s.line_of(start)).kind == el::BlockKind::Code) return replace_selection(s, fallback);
  history_mut(s);
  std::optional<el::EditSnapshot> before = step_start(s);
  clear_composition(s);
  if (structured) structured_insert(s, parsed, start, end);
  else flat_insert(s, parsed, start, end);
  s.pending_marks.reset();
  s.touched = 1;
  record_history(s, std::move(before), false);
  return {};
}

std::string copy_selection(const el::EditState& s) {
  const auto [start, end] = selection(s);
  if (start == end || s.secure != 0) return {};
  // The export works on a synced copy because the caller's state is const.
  el::EditState copy(s);
  copy.after_edit();
  return html::export_range(copy, start, end);
}

void select(el::EditState& s, std::size_t anchor, std::size_t caret) {
  place(s, anchor, caret);
  clear_composition(s);
  clear_pending_marks(s);
}

// Unlike select, this leaves an open composition in place.
void set_caret(el::EditState& s, std::size_t offset) {
  place(s, offset, offset);
  clear_pending_marks(s);
}

void clear_composition(el::EditState& s) {
  if (!s.composition) return;
  // Zero-filled before the reset, because freeing a string does not clear its bytes.
  el::wipe(s.composition->text);
  s.composition.reset();
}

void clear_pending_marks(el::EditState& s) { s.pending_marks.reset(); }

}  // namespace kelp::edit
