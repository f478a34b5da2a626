#pragma once
// The editing operations that text-field routing and the field's context
// menu apply to an application's edit state: a key, a replacement of the
// selection, a paste, the selection's HTML copy, and moving the selection.
// Keys edit the text and its rich structure (rich_edit.h): typed text,
// deletion by grapheme, word and line, caret movement over pills, formatting
// shortcuts, line breaks and block keys, select all, cut, copy, undo, submit
// and leave. Offsets are byte offsets, always moved back to a character
// boundary and clamped to the text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelp/el/edit_state.h"
#include "kelp/el/paste_request.h"
#include "kelp/el/key.h"
#include "kelp/text/para.h"

namespace kelp::edit {

// What one edit asks of the runtime around it.
struct KeyOutcome {
  std::optional<std::string> clipboard;  // plain text for the clipboard (cut, copy)
  bool submit = false;                   // submit the field (Enter in a single-line field)
  bool blur = false;                     // leave the field (Escape)

  KeyOutcome() = default;
  KeyOutcome(KeyOutcome&&) noexcept = default;
  KeyOutcome& operator=(KeyOutcome&&) noexcept = default;
  ~KeyOutcome();  // the clipboard text is zero-filled
};

// `offset` moved back to the nearest character boundary of `text`, clamped to its length.
std::size_t snap(std::string_view text, std::size_t offset);

// The selection as [start, end], ordered and snapped.
std::pair<std::size_t, std::size_t> selection(const el::EditState& s);

// Applies one key. Keys that are not editing keys change nothing. With the
// field's layout of its display text, Up, Down, Home and End (and Command
// with Left or Right) move by the lines as shown; without one, Up and Down
// go to the ends of the text and Home and End to the line feeds.
KeyOutcome on_key(el::EditState& s, const el::KeyEvent& event, const text::ParaLayout* layout = nullptr);

// Replaces the selection with `text`, cleaned for the field's line mode (an
// empty text deletes it); the caret ends after the inserted text. In a hidden
// multi-line secret a caret counts as at the end and a selection as the whole
// text. Any composition is dropped.
KeyOutcome replace_selection(el::EditState& s, std::string_view text);

// A paste whose clipboard content has HTML (sanitised): read into rich text
// and inserted with its marks, blocks and soft breaks in a rich field, as one
// undo step. Pills survive only from this program's own copy (`own_rich`).
// HTML that carries no formatting, a secure or plain field and a code line
// take the plain text instead.
KeyOutcome paste(el::EditState& s, std::string_view html, std::string_view plain, bool own_rich);

// The selection as HTML with its marks, pills and blocks; empty when nothing
// is selected or the state is secure.
std::string copy_selection(const el::EditState& s);

// Sets anchor and caret (snapped, clamped), ends any composition and drops
// the pending marks.
void select(el::EditState& s, std::size_t anchor, std::size_t caret);
// Collapses the selection to one offset (snapped, clamped); drops the pending marks.
void set_caret(el::EditState& s, std::size_t offset);

// Drops the input-method pre-edit, zero-filling its text.
void clear_composition(el::EditState& s);
// Drops the formatting stored at the caret for the next typed text.
void clear_pending_marks(el::EditState& s);

}  // namespace kelp::edit
