#pragma once
// The editable state of a text field as the application keeps it: its text,
// marks, lines, selection and secure flags, with the operations that element
// building needs (display text, display ranges, style runs). Editing itself
// belongs to the rich-text editing code. Every text this state holds is
// zero-filled before its memory is released or replaced.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/mark_kind.h"
#include "kelp/el/shared_text.h"
#include "kelp/el/text_body.h"

namespace kelp::el {

struct Mark {
  MarkKind kind = MarkKind::Bold;
  TextRange range;
  std::optional<SharedText> value;  // links and pills
};

// The order of marks in normal form: by start, then end, then kind.
inline bool in_mark_order(const Mark& a, const Mark& b) {
  if (a.range.start != b.range.start) return a.range.start < b.range.start;
  if (a.range.end != b.range.end) return a.range.end < b.range.end;
  return a.kind < b.kind;
}

struct PendingMark {
  MarkKind kind = MarkKind::Bold;
  std::optional<SharedText> value;
  bool operator==(const PendingMark&) const = default;
};

// The block of one line: paragraph, list item (with its nesting level 0 to
// 3), quotation or code. A line's entry in `line_kinds` holds the kind in its
// low byte and the level in its high byte.
enum class BlockKind : std::uint8_t { Paragraph = 0, Bullet = 1, Numbered = 2, Quote = 3, Code = 4 };

struct BlockAttr {
  BlockKind kind = BlockKind::Paragraph;
  std::uint8_t level = 0;
  bool operator==(const BlockAttr&) const = default;
};

inline BlockAttr block_attr(std::uint16_t entry) {
  return {static_cast<BlockKind>(entry & 0xFF), static_cast<std::uint8_t>(entry >> 8)};
}
inline std::uint16_t block_entry(BlockAttr a) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(a.kind) | (static_cast<std::uint16_t>(a.level) << 8));
}

// An input-method pre-edit shown in place of the selection.
struct Composition {
  std::string text;
  std::optional<TextRange> cursor;
};

// The content of a field at one moment, as undo puts it back. Copies share
// the text, which is zero-filled when its last copy goes.
struct EditSnapshot {
  std::vector<Mark> marks;
  std::vector<std::uint16_t> line_kinds;
  std::vector<std::uint32_t> line_values;
  std::vector<std::uint32_t> soft_breaks;
  std::shared_ptr<const std::string> text;
  std::uint32_t anchor = 0, caret = 0;
};

struct UndoEntry {
  EditSnapshot before, after;
};

// Undo history, shared between the application's state and the elements
// built from it; a state makes its record unique before changing it. Its
// snapshots are texts of the field and are zero-filled when the history goes.
struct EditHistory {
  std::vector<std::string> snapshots;  // the undo slot's copies of the text
  std::deque<UndoEntry> undo_steps;    // oldest first
  std::vector<UndoEntry> redo_steps;   // the most recently undone last
  std::uint64_t total_cost = 0;
  bool group_open = false;  // the newest step may still take typed text
  EditHistory() = default;
  EditHistory(const EditHistory&) = default;
  EditHistory& operator=(const EditHistory&) = delete;
  ~EditHistory();
  // A new history holding a copy of `text`.
  static std::shared_ptr<EditHistory> snapshot(std::string_view text);
};

struct UndoSlot {
  bool on = false;
  std::shared_ptr<EditHistory> snapshot;  // null: on, holding nothing
};

struct DisplayText {
  std::string text;
  std::optional<TextRange> composition_range;
};

// What a field's display needs of its marks: spans, strike ranges (as edit
// range records), line kinds and link records.
struct StyledRuns {
  std::vector<TextSpan> spans;
  std::vector<WordRecord> edit_ranges;
  std::vector<std::uint16_t> line_kinds;
  std::vector<TextLink> links;
};

// Whether a text input keeps its text on one line or lets it run over several.
enum class LineMode : std::uint8_t { Single, Multi };

// What the last structure sync left: the sizes that every edit changes and digests
// of everything the sync reads, kept apart for the content (text, marks, lines and the
// flags that rule them) and the selection (anchor, caret and pending marks). A state
// that still matches it is in synced form, so syncing it again changes nothing and can
// be skipped; one whose content still matches needs only its selection synced.
struct SyncStamp {
  std::size_t text_size = 0, mark_count = 0, line_count = 0;
  std::uint64_t digest = 0;     // the content
  std::uint64_t selection = 0;  // the anchor, the caret and the pending marks
  bool operator==(const SyncStamp&) const = default;
  StampedContent content() const { return {.digest = digest, .text_size = text_size, .line_count = line_count}; }
};

// The state's fields, copied and moved member by member; `EditState` adds
// the zero-fill around those operations.
struct EditFields {
  std::string text;
  std::optional<Composition> composition;
  // A display override: while whoever drives the field holds one, what the field
  // shows is theirs, so a pointer press or drag leaves the selection alone.
  std::optional<std::string> display_override;
  std::vector<Mark> marks;
  std::vector<std::uint16_t> line_kinds{0};  // one per line; 0 plain
  std::vector<std::uint32_t> line_values;
  std::optional<std::vector<PendingMark>> pending_marks;
  std::uint32_t pending_anchor = 0, pending_caret = 0;  // the selection the pending marks were stored at
  // Lines that continue the block of the line before them (a soft line
  // break): sorted, distinct, never 0, below the line count.
  std::vector<std::uint32_t> soft_breaks;
  // Formatting shortcuts and rich copy and paste are on.
  bool rich = false;
  // The mark kinds (bit n: `MarkKind` n) and block kinds (bit n: `BlockKind`
  // n) the field allows; none: every kind.
  std::optional<std::uint16_t> format_kinds;
  std::optional<std::uint8_t> block_kinds;
  UndoSlot undo;
  std::shared_ptr<EditHistory> history;
  std::uint32_t anchor = 0, caret = 0;  // byte offsets
  bool secure = false;
  bool revealed = false;
  bool focused = false;  // the owner's view of whether its field holds the keyboard focus
  std::uint8_t composing = 0;  // a flag byte that a reset clears
  std::optional<LineMode> mode;  // as text inputs set it; none until one does
  std::uint64_t changes = 0;   // bumped by every normalisation after an edit
  std::optional<SyncStamp> synced;  // none until the first sync
  std::optional<EditChange> last_change;  // the last edit of the text, when its editing recorded it
  std::uint8_t edited = 0;     // input routed to the field changed its text
  std::uint8_t touched = 0;    // input or an edit reached the field since its text was last set
  // Non-zero: the field may show its caret although its element's interaction
  // record does not allow one (an editor drives the field).
  std::uint64_t caret_fallback = 0;
};

class EditState : public EditFields {
 public:
  EditState();
  EditState(const EditState& other);
  EditState(EditState&& other) noexcept;
  EditState& operator=(const EditState& other);
  EditState& operator=(EditState&& other) noexcept;
  ~EditState();

  static EditState from_text(std::string_view text);

  bool hidden() const { return secure && !revealed; }

  // The structure sync every edit runs: the selection snapped to character
  // starts and out of pills, one block entry per line (kinds outside
  // `block_kinds` made paragraphs), soft breaks cleaned, the marks in their
  // normal form, pending marks kept only at the selection they were stored
  // at; a secure state keeps no structure. Bumps the change count. A state
  // unchanged since its last sync (the editing operations sync on entry and
  // after their change, the element on its copy) is left as it is.
  void after_edit();
  // The end of an edit that kept the synced form: the state was synced before it, and
  // its caller checked every rule of the sync that the edit could break. Bumps the
  // change count and stamps the state, without the sync's pass over every mark and line.
  void after_synced_edit();
  // The stamp of this state as it stands.
  SyncStamp sync_stamp() const;
  // The marks' normal form: clipped to the text on character starts, cut out
  // of code lines, same kinds merged (links by target, the later link winning
  // an overlap), pills kept apart and whole, sorted by start, end and kind.
  void normalize_marks();
  // Keeps the anchor and caret out of pill interiors.
  void snap_out_of_pills();
  bool allows(MarkKind k) const { return !format_kinds || (*format_kinds >> static_cast<unsigned>(k) & 1) != 0; }
  bool allows(BlockKind k) const { return !block_kinds || (*block_kinds >> static_cast<unsigned>(k) & 1) != 0; }
  // The line holding byte `offset`, counted in line feeds before it.
  std::size_t line_of(std::size_t offset) const;
  // Line `line`'s start and end (its line feed excluded); past the last line
  // (length, length).
  std::pair<std::size_t, std::size_t> line_range(std::size_t line) const;
  BlockAttr block(std::size_t line) const {
    return line < line_kinds.size() ? block_attr(line_kinds[line]) : BlockAttr{};
  }
  bool soft(std::size_t line) const;
  bool pending_here() const { return pending_marks && pending_anchor == anchor && pending_caret == caret; }
  DisplayText display_text() const;
  // A text offset as a display offset, a composition aside: a hidden field
  // shows three bytes of bullet per character, a hidden multi-line field its
  // fixed mask, whose every point is the end.
  std::uint32_t to_display_offset(std::uint32_t offset) const;
  // A display offset back to a text offset.
  std::uint32_t to_text_offset(std::uint32_t display_offset) const;
  // The display ranges a text range occupies, split around a pre-edit; none
  // for a hidden secure state.
  std::vector<TextRange> display_ranges(std::uint32_t start, std::uint32_t end) const;
  StyledRuns styled_runs(const TextStyle& style, const FieldPaint& paint) const;
  std::vector<DecorationRun> mark_runs() const;
  // Switching secure on drops the history, the undo snapshot and the pre-edit.
  void set_secure(bool on);
  // Replaces the whole content; the old texts are zero-filled.
  void reset_text(std::string next);
  // Ends a reveal and holds the mask in place of the text, the real text
  // zero-filled: what the retained copy of a secure field keeps. The anchor
  // and caret move to where they stand in the mask (bullet k stands for
  // character k), so the copy still places the field's caret and selection.
  void hide_secure();

 private:
  void wipe_texts();
  void sync_structure();
  // The sync's two halves: the content's steps read neither the anchor, the caret nor
  // the pending marks, and the selection's change only those.
  void sync_content();
  void sync_selection();
  std::uint64_t content_digest() const;
  std::uint64_t selection_digest() const;
};

}  // namespace kelp::el
