#pragma once
// The rich half of editing an edit state: how marks, pills, blocks and soft
// breaks follow a replacement of text (`splice`), which marks new text takes,
// the formatting commands (toggle, add and remove a mark), the block commands
// (set a block kind, indent and outdent list items), line breaks with their
// block, and the caret rules that keep pills whole. Every operation leaves
// the marks and blocks in their normal form (`EditState::after_edit`), and the
// commands record one undo step each. Offsets are byte offsets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/key.h"

namespace kelp::edit {

using MarkKinds = std::vector<el::PendingMark>;

// Kind 255 for `splice`: new lines are code lines inside code, else paragraphs.
inline constexpr std::uint8_t kInheritKind = 255;

// Replaces [start, end) (character boundaries) by `text`: marks, blocks and
// soft breaks follow, the inserted text takes `typing` (pills skipped), lines
// it opens take `kind` and `level` (soft breaks when `soft`); the caret ends
// after it and any composition is dropped. Records nothing.
void splice(el::EditState& s, std::size_t start, std::size_t end, std::string_view text, const MarkKinds& typing,
            std::uint8_t kind = kInheritKind, std::uint8_t level = 0, bool soft = false);
// `splice` of a state in its synced form (just synced and changed since only in its
// history, selection or pending marks): an edit that can break none of the sync's rules
// away from itself (text typed outside every mark, no block or soft break changed)
// leaves the state synced without the whole sync.
void splice_synced(el::EditState& s, std::size_t start, std::size_t end, std::string_view text,
                   const MarkKinds& typing);

// The marks that start at or before `last`: every mark, or with `normal_form` (the
// caller has just synced the state, so its marks are sorted by start) only those in
// front of the first that starts past `last`; a mark that holds an offset up to `last`
// is among them either way.
std::span<const el::Mark> marks_starting_by(const el::EditState& s, std::size_t last, bool normal_form);

// The marks text typed at `p` continues: none at a line start or on a code
// line, else every mark with start < p <= end, one per kind, pills excluded.
// `normal_form`: see `marks_starting_by`.
MarkKinds typing_marks_at(const el::EditState& s, std::size_t p, bool normal_form = false);
// The marks a replacement of [start, end) hands its inserted text.
MarkKinds typing_marks_for(const el::EditState& s, std::size_t start, std::size_t end, bool normal_form = false);
// The formatting in effect for the selection.
MarkKinds active_marks(const el::EditState& s);

// Formatting: a toggle (the shortcuts), an add and a remove over the
// selection, or over the pending marks at a collapsed caret.
void apply_mark(el::EditState& s, el::PendingMark kind);
void add_mark(el::EditState& s, el::PendingMark kind);
void remove_mark(el::EditState& s, el::PendingMark kind);

// The selection's lines, first and last; a selection that ends right after
// a line feed does not reach the next line.
std::pair<std::size_t, std::size_t> selected_lines(const el::EditState& s);
// Block commands over the selected lines.
void set_block(el::EditState& s, el::BlockKind kind, std::uint8_t level);
bool indent_lists(el::EditState& s);
bool outdent_lists(el::EditState& s);

// Extended grapheme cluster steps.
std::size_t next_grapheme_boundary(std::string_view text, std::size_t pos);
std::size_t prev_grapheme_boundary(std::string_view text, std::size_t pos);
// Word steps; a pill is one word, a hidden secret has none.
std::size_t word_left(const el::EditState& s, std::size_t pos);
std::size_t word_right(const el::EditState& s, std::size_t pos);

// [start, end) widened to whole pills (an insertion point inside a pill goes
// to its end). `normal_form`: see `marks_starting_by`.
void widen_to_pills(const el::EditState& s, std::size_t& start, std::size_t& end, bool normal_form = false);
// Puts the caret at `pos` (over a pill to its far edge); `extend` keeps the anchor.
void place_caret(el::EditState& s, std::size_t pos, bool extend);
// As a caret key moves it: a selection collapses to its edge first.
void step_caret(el::EditState& s, std::size_t target, bool extend);

// A line feed over the selection whose new line takes `block`; `soft` makes
// it continue the line before. One undo step.
void insert_line_break(el::EditState& s, el::BlockAttr block, bool soft);
// Right or Down at the very end of a quote or code block leaves it.
bool can_exit_block_at_end(const el::EditState& s);
void append_paragraph(el::EditState& s);

// The mark a primary-modifier b, i or u asks for in a rich field whose
// `format_kinds` allow it; none otherwise.
std::optional<el::MarkKind> format_shortcut_kind(const el::EditState& s, const el::KeyEvent& event);

}  // namespace kelp::edit
