/*
 * Edits a field's text together with its marks, line blocks and soft breaks, so that the byte
 * offsets and line numbers these hold keep matching the text. Both public splice forms run through
 * splice_text, which adjusts that structure around the replaced range. Commands that change a
 * selection or a line call after_edit first, take a snapshot with step_start before the change and
 * hand it to record_history afterwards. At a bare caret the mark commands change only the pending
 * marks, which typing_marks_for prefers for the next insertion. Caret and word movement treat a
 * pill as one unit.
 */
#include "base/count_byte.h"
#include "kelp/fields/rich_edit.h"

#include <algorithm>
#include <string>

#include "kelp/el/edit_display.h"
#include "kelp/el/wipe.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/follow_marks.h"
#include "kelp/fields/history.h"
#include "kelp/text/segment.h"

namespace kelp::edit {
namespace {

using el::BlockAttr;
using el::BlockKind;
using el::Mark;
using el::MarkKind;
using el::PendingMark;

std::uint32_t offset32(std::size_t v) { return static_cast<std::uint32_t>(v); }

// For the other kinds same_pending_mark ignores the value, so two bold marks are the same whatever
// they hold.
bool carries_value(MarkKind k) { return k == MarkKind::Link || k == MarkKind::Pill; }

// A missing value counts as equal to an empty one.
bool same_pending_mark(const PendingMark& a, MarkKind k, const std::optional<el::SharedText>& v) {
  const auto text = [](const std::optional<el::SharedText>& o) {
    return o ? std::string_view(*o) : std::string_view();
  };
  return a.kind == k && (!carries_value(k) || text(a.value) == text(v));
}

bool is_list_kind(BlockKind k) { return k == BlockKind::Bullet || k == BlockKind::Numbered; }

bool has_code_line(const el::EditState& s) {
  return std::any_of(s.line_kinds.begin(), s.line_kinds.end(),
                     [](std::uint16_t e) { return el::block_attr(e).kind == BlockKind::Code; });
}

// Finding p's line counts the line feeds before it: a field without code lines needs none.
bool on_code_line_at(const el::EditState& s, std::size_t p) {
  return has_code_line(s) && s.block(s.line_of(p)).kind == BlockKind::Code;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// ASCII white space only, so a no-break space belongs to a word. Testing single bytes is enough,
// because no byte of a multi-byte UTF-8 character equals one of these.
bool is_word_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// The graphemes near `pos` are found in a window of this many bytes around it.
constexpr std::size_t kGraphemeWindow = 128;

// An entry of 0 is a plain line, so line entries may exist here as long as all of them are 0.
bool has_no_structure(const el::EditState& s) {
  return s.marks.empty() && s.soft_breaks.empty() &&
         std::all_of(s.line_kinds.begin(), s.line_kinds.end(), [](std::uint16_t e) { return e == 0; });
}

}  // namespace

// Segments a short window after pos instead of the whole text, so the cost does not grow with the
// field. A pos at or past the end gives the text's size; otherwise the result lies after pos.
std::size_t next_grapheme_boundary(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  // The window's end then moves past continuation bytes, so the last character in it is whole.
  std::size_t end = std::min(text.size(), pos + kGraphemeWindow);
  while (end < text.size() && is_continuation_byte(text[end])) ++end;
  const text::Utf16Text units(text.substr(pos, end - pos));
  const std::vector<std::uint32_t> b = text::boundaries(units, text::Boundary::grapheme);
  for (const std::uint32_t o : b) {
    // Offsets are relative to pos. The boundary at 0 is pos itself, and returning it would leave a
    // caller's loop standing still.
    if (o > 0) return pos + o;
  }
  return end;
}

// Mirror of next_grapheme_boundary: segments the window before pos and takes the last boundary
// short of it. At 0 it stays at 0.
std::size_t prev_grapheme_boundary(std::string_view text, std::size_t pos) {
  pos = std::min(pos, text.size());
  if (pos == 0) return 0;
  std::size_t from = pos > kGraphemeWindow ? pos - kGraphemeWindow : 0;
  while (from > 0 && is_continuation_byte(text[from])) --from;
  // A line feed is a boundary: start there when the window holds one.
  const std::size_t nl = text.substr(from, pos - from).rfind('\n');
  // A line feed directly before pos is not used as the start, as that would leave nothing to
  // segment. For "a\n" and pos 2 the window stays at 0 and the result is 1.
  if (nl != std::string_view::npos && from + nl + 1 < pos) from = from + nl + 1;
  const text::Utf16Text units(text.substr(from, pos - from));
  const std::vector<std::uint32_t> b = text::boundaries(units, text::Boundary::grapheme);
  std::size_t best = from;
  for (const std::uint32_t o : b) {
    // The boundary at pos itself is left out. If no other is found, the window's start stands.
    if (from + o < pos) best = std::max<std::size_t>(best, from + o);
  }
  return best;
}

namespace {

// `synced`: the state is in its synced form, so the sync after the edit may be left out
// when the edit kept that form.
void splice_text(el::EditState& s, std::size_t start, std::size_t end, std::string_view text, const MarkKinds& typing,
                 std::uint8_t kind, std::uint8_t level, bool soft, bool synced) {
  // Offsets are bytes in the old text, with start no greater than end. Steps 1 to 4 read the old
  // text and its line numbers, so they have to run before step 5 replaces it.
  const std::size_t n = text.size();
  // A synced state's stamp tells of its content before the edit: the edit is recorded
  // from it when the state is stamped after it.
  const std::optional<el::StampedContent> stamped_before =
      synced && s.secure == 0 && s.synced ? std::optional(s.synced->content()) : std::nullopt;
  // An older record would no longer lead to the current content. It is set again at the end only
  // if the state was stamped both before and after the edit.
  s.last_change.reset();
  // Whether the edit kept the synced form, as far as the steps below tell.
  bool kept = synced && s.secure == 0 && !s.pending_marks && !s.block_kinds;
  const std::size_t c = base::count_byte(text, '\n');
  // Nothing but plain lines before and after: there are no marks or breaks to move, so steps 1 to
  // 4 are skipped and the line entries are mended after the text is replaced.
  const bool shorter = has_no_structure(s) && typing.empty() && (kind == kInheritKind || kind == 0) && !soft;
  // The lines the range starts and ends on, counted once: the end's from the start's.
  const std::string_view old_text = s.text;
  const std::size_t from = std::min(start, old_text.size());
  const std::size_t removed_lines =
      base::count_byte(old_text.substr(from, std::min(end, old_text.size()) - from), '\n');
  // A synced state has one block entry per line: an edit that neither removes nor inserts a
  // line feed leaves its blocks and soft breaks as they are, wherever it lands.
  const bool same_lines = synced && c == 0 && removed_lines == 0;
  if (!shorter && s.secure == 0 && !same_lines) {
    // Lines v to w merge into line v, and the c inserted line feeds then open lines v + 1 to v +
    // c.
    const std::size_t v = s.line_of(start), w = v + removed_lines;
    // 1. What the merged line keeps.
    BlockAttr keep = s.block(v);
    bool keep_soft = s.soft(v);
    const std::size_t feed_before = from == 0 ? std::string_view::npos : old_text.rfind('\n', from - 1);
    const std::size_t vs = feed_before == std::string_view::npos ? 0 : feed_before + 1;
    const std::size_t ve = std::min(old_text.find('\n', from), old_text.size());
    if (v < w && vs >= ve && start == vs && end == s.line_range(w).first) {
      keep = s.block(w);
      keep_soft = v > 0 && s.soft(w);
    }
    // 2. Blocks.
    s.line_kinds.resize(std::max(s.line_kinds.size(), w + 1), 0);
    // The entries of the lines merged into v go, from v + 1 to w. The resize before this makes
    // sure that they exist.
    s.line_kinds.erase(s.line_kinds.begin() + static_cast<std::ptrdiff_t>(v + 1),
                       s.line_kinds.begin() + static_cast<std::ptrdiff_t>(w + 1));
    s.line_kinds[v] = el::block_entry(keep);
    BlockAttr fresh{BlockKind::Paragraph, level};
    // An inherited kind continues only code; after any other block the new lines are paragraphs.
    if (kind == kInheritKind) fresh = {keep.kind == BlockKind::Code ? BlockKind::Code : BlockKind::Paragraph, level};
    else fresh = {static_cast<BlockKind>(kind), level};
    s.line_kinds.insert(s.line_kinds.begin() + static_cast<std::ptrdiff_t>(v + 1), c, el::block_entry(fresh));
    // 3. Soft breaks.
    std::vector<std::uint32_t> breaks;
    breaks.reserve(s.soft_breaks.size() + c + 1);
    const auto shift = static_cast<std::int64_t>(c) - static_cast<std::int64_t>(w - v);
    for (const std::uint32_t b : s.soft_breaks) {
      if (b < v) breaks.push_back(b);
      else if (b > w) {
        const std::int64_t moved = static_cast<std::int64_t>(b) + shift;
        if (moved > 0) breaks.push_back(static_cast<std::uint32_t>(moved));
      }
    }
    if (keep_soft && v > 0) breaks.push_back(offset32(v));
    if (soft) {
      for (std::size_t i = 1; i <= c; ++i) breaks.push_back(offset32(v + i));
    }
    // Breaks added here may stand out of order.
    kept = kept && !(keep_soft && v > 0) && !(soft && c > 0);
    s.soft_breaks = std::move(breaks);
  }
  if (!shorter && s.secure == 0) {
    // 4. Marks: those after the range move by the change in length; those the range
    // cuts into lose what it covers (a pill goes whole). A keystroke in a synced state
    // (typed text without a line feed, or a deletion) moves them where they stand and
    // checks only those at the edit; any other range that cuts no mark moves them in
    // place too, rather than into a new list.
    const std::optional<bool> followed =
        synced && c == 0 ? follow_marks(s.marks, offset32(start), offset32(end), offset32(n), typing) : std::nullopt;
    if (followed) kept = kept && *followed;
    // Signed, because a deletion moves marks back: replacing three bytes by one gives -2, and a
    // mark at 10..12 moves to 8..10.
    const std::int64_t delta = static_cast<std::int64_t>(n) - static_cast<std::int64_t>(end - start);
    const auto shifted = [&](std::uint32_t o) { return offset32(static_cast<std::int64_t>(o) + delta); };
    // Marks that only touch the range are not cut. For an insertion, where start equals end, this
    // means a mark is cut only if the point lies strictly inside it.
    const bool cuts = !followed && std::any_of(s.marks.begin(), s.marks.end(), [&](const Mark& m) {
      return m.range.end > start && m.range.start < end;
    });
    // A cut mark, or one the typed text takes, may leave marks out of order or apart
    // that merge.
    kept = kept && !cuts && (followed || n > 0) &&
           (followed || std::none_of(typing.begin(), typing.end(),
                                     [](const PendingMark& t) { return t.kind != MarkKind::Pill; }));
    std::vector<Mark> next;
    if (followed) {
      next = std::move(s.marks);
    } else if (!cuts) {
      for (Mark& m : s.marks) {
        // With no mark cut, one that ends after start must begin at or after end, so both of its
        // ends move.
        if (m.range.end > start) m.range = {shifted(m.range.start), shifted(m.range.end)};
      }
      next = std::move(s.marks);
    } else {
      next.reserve(s.marks.size() + typing.size() + 1);
      for (Mark& m : s.marks) {
        if (m.range.end <= start) {
          next.push_back(std::move(m));
        } else if (m.range.start >= end) {
          m.range = {shifted(m.range.start), shifted(m.range.end)};
          next.push_back(std::move(m));
        } else if (m.kind == MarkKind::Pill) {
          continue;
        } else {
          // What is left of a cut mark becomes up to two pieces. A mark at 2..8 with 4..6 replaced
          // by three bytes becomes 2..4 and 7..9; the inserted text gets its own mark below, if
          // typing holds one.
          if (m.range.start < start) next.push_back({m.kind, {m.range.start, offset32(start)}, m.value});
          if (end < m.range.end) next.push_back({m.kind, {offset32(start + n), shifted(m.range.end)}, m.value});
        }
      }
    }
    if (n > 0 && !followed) {
      const bool newline = text == "\n";
      for (const PendingMark& t : typing) {
        // Typed text never becomes part of a pill.
        if (t.kind == MarkKind::Pill) continue;
        // A lone line feed takes a typing mark only if the same mark also starts somewhere after
        // it. Splitting bold text in the middle keeps the feed bold, while a break at the end of
        // the bold text stays plain.
        if (newline && std::none_of(next.begin(), next.end(), [&](const Mark& m) {
              return m.range.start >= start + 1 && same_pending_mark(PendingMark{m.kind, m.value}, t.kind, t.value);
            })) {
          continue;
        }
        next.push_back({t.kind, {offset32(start), offset32(start + n)}, t.value});
      }
    }
    s.marks = std::move(next);
  }
  // 5. The text.
  el::wipe_replace(s.text, start, end - start, text);
  // The selection collapses behind the inserted text, or at start after a deletion.
  s.anchor = s.caret = offset32(start + n);
  clear_composition(s);
  // The plain path finishes here and returns. A secure field goes on to after_edit without any of
  // the structure work.
  if (shorter || s.secure != 0) {
    if (s.secure == 0) {
      // Counted in the new text, which gives the same line as before, since nothing ahead of start
      // has changed.
      const std::size_t v = s.line_of(start);
      s.line_kinds.resize(std::max(s.line_kinds.size(), v + 1), 0);
      if (removed_lines > 0) {
        // There may be fewer entries than lines, so the erased span is cut to what exists.
        s.line_kinds.erase(s.line_kinds.begin() + static_cast<std::ptrdiff_t>(v + 1),
                           s.line_kinds.begin() + static_cast<std::ptrdiff_t>(std::min(s.line_kinds.size(), v + 1 + removed_lines)));
      }
      s.line_kinds.insert(s.line_kinds.begin() + static_cast<std::ptrdiff_t>(v + 1), c, 0);
      // This path returns before after_edit, so it has to count the change and set the touched
      // flag itself.
      ++s.changes;
      s.touched = 1;
      return;
    }
  }
  // Code lines cut marks; text that starts or ends inside a character moves the offsets
  // around it to character starts.
  const std::string_view t = s.text;
  const auto char_start_at = [&](std::size_t o) { return o >= t.size() || !is_continuation_byte(t[o]); };
  kept = kept && char_start_at(start) && char_start_at(start + n) && !has_code_line(s);
  if (kept) {
    s.after_synced_edit();
  } else {
    s.after_edit();
  }
  // The splice is given in old offsets with lengths: replacing 2..5 by one byte is start 2,
  // removed 3, inserted 1.
  if (stamped_before && s.synced) {
    s.last_change =
        el::EditChange{.before = *stamped_before,
                       .after = s.synced->content(),
                       .splice = {.start = offset32(start), .removed = offset32(end - start), .inserted = offset32(n)}};
  }
  s.touched = 1;
}

}  // namespace

// For a state not known to be in its synced form; every mark is then checked against the range.
void splice(el::EditState& s, std::size_t start, std::size_t end, std::string_view text, const MarkKinds& typing,
            std::uint8_t kind, std::uint8_t level, bool soft) {
  splice_text(s, start, end, text, typing, kind, level, soft, false);
}

// Requires a state in synced form: line entries and marks are trusted as they stand, and the sync
// after the edit may be skipped. New lines inherit their kind at level 0.
void splice_synced(el::EditState& s, std::size_t start, std::size_t end, std::string_view text,
                   const MarkKinds& typing) {
  splice_text(s, start, end, text, typing, kInheritKind, 0, false, true);
}

// The search needs marks sorted by start, which is what normal_form promises. Without it all marks
// are returned, so callers still test each range. The span points into s.marks and ends with any
// change to that list.
std::span<const Mark> marks_starting_by(const el::EditState& s, std::size_t last, bool normal_form) {
  if (!normal_form) return s.marks;
  const auto after =
      std::partition_point(s.marks.begin(), s.marks.end(), [&](const Mark& m) { return m.range.start <= last; });
  return {s.marks.begin(), after};
}

// A caret takes the marks of the character before it. With bold at 2..5, typing at 5 stays bold
// and typing at 2 does not. At the start of the text or of a line, and on code lines, there are
// none.
MarkKinds typing_marks_at(const el::EditState& s, std::size_t p, bool normal_form) {
  MarkKinds out;
  if (s.marks.empty() || p == 0 || p > s.text.size() || s.text[p - 1] == '\n' || on_code_line_at(s, p)) return out;
  for (const Mark& m : marks_starting_by(s, p - 1, normal_form)) {
    if (m.kind == MarkKind::Pill || !(m.range.start < p && p <= m.range.end)) continue;
    // One entry for each kind: the first mark found wins, even if a later one has another value.
    if (std::any_of(out.begin(), out.end(), [&](const PendingMark& o) { return o.kind == m.kind; })) continue;
    out.push_back({m.kind, m.value});
  }
  return out;
}

// Pending marks win over the text. Replacing a selection takes the marks of its first character
// instead, so with bold at 2..5, replacing 2..4 gives bold although a caret at 2 would not.
MarkKinds typing_marks_for(const el::EditState& s, std::size_t start, std::size_t end, bool normal_form) {
  if (s.pending_here()) return *s.pending_marks;
  if (start < end) {
    MarkKinds out;
    if (on_code_line_at(s, start)) return out;
    for (const Mark& m : marks_starting_by(s, start, normal_form)) {
      if (m.range.start <= start && start < m.range.end) out.push_back({m.kind, m.value});
    }
    return out;
  }
  return typing_marks_at(s, start, normal_form);
}

// Over a selection a mark is active only if a single mark covers all of it. At a caret a code line
// hides even the pending marks.
MarkKinds active_marks(const el::EditState& s) {
  const auto [a, b] = selection(s);
  if (a == b) {
    if (on_code_line_at(s, a)) return {};
    if (s.pending_here()) return *s.pending_marks;
    return typing_marks_at(s, a);
  }
  MarkKinds out;
  for (const Mark& m : s.marks) {
    if (!(m.range.start <= a && m.range.end >= b)) continue;
    if (std::any_of(out.begin(), out.end(), [&](const PendingMark& o) { return same_pending_mark(o, m.kind, m.value); })) continue;
    out.push_back({m.kind, m.value});
  }
  return out;
}

namespace {

// The selection is stored along with the kinds, so that they can be told to belong to this
// position.
void store_pending_marks(el::EditState& s, MarkKinds kinds) {
  s.pending_marks = std::move(kinds);
  s.pending_anchor = s.anchor;
  s.pending_caret = s.caret;
}

bool mark_applies(const el::EditState& s, MarkKind k) { return s.secure == 0 && s.allows(k); }

}  // namespace

// Marks the selection as one undo step. At a caret it only adds the kind to the pending marks,
// leaving text and history as they are.
void add_mark(el::EditState& s, PendingMark kind) {
  if (!mark_applies(s, kind.kind)) return;
  s.after_edit();
  const auto [a, b] = selection(s);
  if (a < b) {
    history_mut(s);
    std::optional<el::EditSnapshot> before = step_start(s);
    // A new pill removes every pill it overlaps as a whole, since a pill is never cut to a part.
    if (kind.kind == MarkKind::Pill) {
      std::erase_if(s.marks, [&](const Mark& m) {
        return m.kind == MarkKind::Pill && m.range.start < b && a < m.range.end;
      });
    }
    // Appended out of order; normalize_marks below restores the order that later searches rely on.
    s.marks.push_back({kind.kind, {offset32(a), offset32(b)}, std::move(kind.value)});
    s.pending_marks.reset();
    s.normalize_marks();
    ++s.changes;
    record_history(s, std::move(before), false);
    return;
  }
  if (kind.kind == MarkKind::Pill || on_code_line_at(s, a)) return;
  MarkKinds active = active_marks(s);
  auto it = std::find_if(active.begin(), active.end(), [&](const PendingMark& p) { return p.kind == kind.kind; });
  // A second mark of the same kind replaces the first, so a new link value takes the place of the
  // old one.
  if (it != active.end()) *it = std::move(kind);
  else active.push_back(std::move(kind));
  store_pending_marks(s, std::move(active));
}

// Matches by kind alone and ignores the value. Unlike add_mark it does not ask whether the field
// allows the kind. Removing bold over 4..6 from a mark at 2..8 leaves 2..4 and 6..8.
void remove_mark(el::EditState& s, PendingMark kind) {
  if (s.secure != 0) return;
  s.after_edit();
  const auto [a, b] = selection(s);
  if (a < b) {
    history_mut(s);
    std::optional<el::EditSnapshot> before = step_start(s);
    std::vector<Mark> next;
    for (Mark& m : s.marks) {
      const bool overlaps = m.range.start < b && a < m.range.end;
      if (m.kind != kind.kind || !overlaps) {
        next.push_back(std::move(m));
      } else if (m.kind == MarkKind::Pill) {
        continue;
      } else {
        if (m.range.start < a) next.push_back({m.kind, {m.range.start, offset32(a)}, m.value});
        if (b < m.range.end) next.push_back({m.kind, {offset32(b), m.range.end}, m.value});
      }
    }
    s.marks = std::move(next);
    s.pending_marks.reset();
    s.normalize_marks();
    ++s.changes;
    record_history(s, std::move(before), false);
    return;
  }
  MarkKinds active = active_marks(s);
  std::erase_if(active, [&](const PendingMark& p) { return p.kind == kind.kind; });
  store_pending_marks(s, std::move(active));
}

// Toggles: removes the mark if one already covers the whole selection and adds it otherwise, so a
// selection that is bold only in part becomes bold throughout.
void apply_mark(el::EditState& s, PendingMark kind) {
  if (!mark_applies(s, kind.kind)) return;
  s.after_edit();
  const auto [a, b] = selection(s);
  const std::string given = kind.value.value_or(std::string());
  if (a < b) {
    const bool found = std::any_of(s.marks.begin(), s.marks.end(), [&](const Mark& m) {
      if (m.kind != kind.kind || !(m.range.start <= a && b <= m.range.end)) return false;
      // A link without a value matches any link and so removes it; one with a different value
      // falls through to add_mark. A pill has to match its value exactly.
      if (kind.kind == MarkKind::Link) return given.empty() || m.value.value_or(std::string()) == given;
      if (kind.kind == MarkKind::Pill) return m.value.value_or(std::string()) == given;
      return true;
    });
    if (found) remove_mark(s, std::move(kind));
    else add_mark(s, std::move(kind));
    return;
  }
  if (kind.kind == MarkKind::Pill || on_code_line_at(s, a)) return;
  MarkKinds active = active_marks(s);
  auto it = std::find_if(active.begin(), active.end(), [&](const PendingMark& p) { return p.kind == kind.kind; });
  if (it == active.end()) {
    // At a caret the same kind is switched off, except that a link given another value replaces
    // the pending one.
    active.push_back(std::move(kind));
  } else if (kind.kind != MarkKind::Link || given.empty() || it->value.value_or(std::string()) == given) {
    active.erase(it);
  } else {
    *it = std::move(kind);
  }
  store_pending_marks(s, std::move(active));
}

std::pair<std::size_t, std::size_t> selected_lines(const el::EditState& s) {
  const auto [a, b0] = selection(s);
  std::size_t b = b0;
  if (b > a && s.text[b - 1] == '\n') --b;
  const std::size_t first = s.line_of(a);
  return {first, std::max(first, s.line_of(b))};
}

// Sets every selected line to one kind and level as a single undo step; list levels stop at 3.
// Single-line and secure fields are left alone.
void set_block(el::EditState& s, BlockKind kind, std::uint8_t level) {
  if (s.secure != 0 || s.mode == el::LineMode::Single || !s.allows(kind)) return;
  if (is_list_kind(kind)) level = std::min<std::uint8_t>(level, 3);
  s.after_edit();
  history_mut(s);
  std::optional<el::EditSnapshot> before = step_start(s);
  const auto [first, last] = selected_lines(s);
  for (std::size_t l = first; l <= last && l < s.line_kinds.size(); ++l) s.line_kinds[l] = el::block_entry({kind, level});
  // Code lines take no typing marks, so pending ones must not outlive the change.
  if (kind == BlockKind::Code) s.pending_marks.reset();
  s.normalize_marks();
  ++s.changes;
  record_history(s, std::move(before), false);
}

namespace {

// Shared by indent and outdent. Returns false, before any history work, if no selected line is a
// list. Other lines within the selection keep their level.
bool shift_list_levels(el::EditState& s, int by) {
  if (s.secure != 0 || s.mode == el::LineMode::Single) return false;
  s.after_edit();
  const auto [first, last] = selected_lines(s);
  bool any = false;
  for (std::size_t l = first; l <= last; ++l) any = any || is_list_kind(s.block(l).kind);
  if (!any) return false;
  history_mut(s);
  std::optional<el::EditSnapshot> before = step_start(s);
  for (std::size_t l = first; l <= last && l < s.line_kinds.size(); ++l) {
    BlockAttr b = s.block(l);
    if (!is_list_kind(b.kind)) continue;
    // Computed as int so that level 0 less one is -1 and clamps to 0 instead of wrapping to 255. A
    // level already at its limit stays there, and the call still returns true.
    b.level = static_cast<std::uint8_t>(std::clamp(static_cast<int>(b.level) + by, 0, 3));
    s.line_kinds[l] = el::block_entry(b);
  }
  ++s.changes;
  record_history(s, std::move(before), false);
  return true;
}

}  // namespace

bool indent_lists(el::EditState& s) { return shift_list_levels(s, 1); }
bool outdent_lists(el::EditState& s) { return shift_list_levels(s, -1); }

// Skips white space and then runs to the end of the word: in "ab  cd" a move from 2 ends at 6. A
// pill is passed in one step, and hidden text is crossed whole.
std::size_t word_right(const el::EditState& s, std::size_t pos) {
  const std::string_view t = s.text;
  if (s.hidden()) return t.size();
  std::size_t p = std::min(pos, t.size());
  const auto pill_from = [&](std::size_t at) -> const Mark* {
    for (const Mark& m : s.marks) {
      if (m.kind == MarkKind::Pill && m.range.start <= at && at < m.range.end) return &m;
    }
    return nullptr;
  };
  const auto pill_starts = [&](std::size_t at) {
    return std::any_of(s.marks.begin(), s.marks.end(), [&](const Mark& m) { return m.kind == MarkKind::Pill && m.range.start == at; });
  };
  for (;;) {
    // Checked before every byte skipped, so a pill reached after white space is taken whole even
    // if it contains spaces.
    if (const Mark* pill = pill_from(p)) return pill->range.end;
    if (p == t.size()) return p;
    if (is_word_space(t[p])) ++p;
    else break;
  }
  for (;;) {
    // Steps before testing, so the position always advances. The word also ends where a pill
    // begins.
    p = next_grapheme_boundary(t, p);
    if (p >= t.size() || is_word_space(t[p]) || pill_starts(p)) return p;
  }
}

// Mirror of word_right: white space before pos is skipped first, so in "ab  cd" a move from 4 ends
// at 0. A pill ending at the position is crossed to its start.
std::size_t word_left(const el::EditState& s, std::size_t pos) {
  const std::string_view t = s.text;
  if (s.hidden()) return 0;
  std::size_t p = std::min(pos, t.size());
  const auto pill_to = [&](std::size_t at) -> const Mark* {
    for (const Mark& m : s.marks) {
      if (m.kind == MarkKind::Pill && m.range.start < at && at <= m.range.end) return &m;
    }
    return nullptr;
  };
  const auto pill_ends = [&](std::size_t at) {
    return std::any_of(s.marks.begin(), s.marks.end(), [&](const Mark& m) { return m.kind == MarkKind::Pill && m.range.end == at; });
  };
  for (;;) {
    if (const Mark* pill = pill_to(p)) return pill->range.start;
    if (p == 0) return 0;
    if (is_word_space(t[p - 1])) --p;
    else break;
  }
  for (;;) {
    // p is above 0 here, because both loops return as soon as they reach 0, so the byte before it
    // exists.
    if (is_word_space(t[p - 1]) || pill_ends(p)) return p;
    p = prev_grapheme_boundary(t, p);
    if (p == 0) return 0;
  }
}

// Grows a range so that it covers no pill in part: with a pill at 3..7, the range 5..9 becomes
// 3..9. A bare caret inside a pill moves to its end. Positions on a pill's edge stay.
void widen_to_pills(const el::EditState& s, std::size_t& start, std::size_t& end, bool normal_form) {
  if (s.secure != 0) return;
  const auto inside = [&](std::size_t p) -> const Mark* {
    if (p == 0) return nullptr;
    for (const Mark& m : marks_starting_by(s, p - 1, normal_form)) {
      if (m.kind == MarkKind::Pill && m.range.start < p && p < m.range.end) return &m;
    }
    return nullptr;
  };
  if (start == end) {
    if (const Mark* pill = inside(start)) start = end = pill->range.end;
    return;
  }
  if (const Mark* pill = inside(start)) start = pill->range.start;
  if (const Mark* pill = inside(end)) end = pill->range.end;
}

void place_caret(el::EditState& s, std::size_t pos, bool extend) {
  pos = snap(s.text, pos);
  for (const Mark& m : s.marks) {
    if (m.kind == MarkKind::Pill && m.range.start < pos && pos < m.range.end) {
      // The old caret gives the direction. With a pill at 3..7, moving from 2 to 4 lands on 7, and
      // moving from 7 to 6 lands on 3.
      pos = s.caret < pos ? m.range.end : m.range.start;
      break;
    }
  }
  s.caret = offset32(pos);
  if (!extend) s.anchor = offset32(pos);
  s.snap_out_of_pills();
  s.pending_marks.reset();
}

// A plain step with a selection collapses it instead of moving: for 2..6 with the caret at 6,
// target 5 gives 2 and target 7 gives 6. If the target equals the caret, the selection's end is
// taken.
void step_caret(el::EditState& s, std::size_t target, bool extend) {
  const auto [a, b] = selection(s);
  if (extend || a == b) {
    place_caret(s, target, extend);
  } else {
    const std::size_t to = target < s.caret ? a : b;
    s.anchor = s.caret = offset32(to);
  }
  s.pending_marks.reset();
}

void insert_line_break(el::EditState& s, BlockAttr block, bool soft) {
  if (s.secure != 0 || s.mode == el::LineMode::Single) return;
  s.after_edit();
  history_mut(s);
  std::optional<el::EditSnapshot> before = step_start(s);
  const auto [a, b] = selection(s);
  // Read before the pending marks are reset and the selection is replaced. Without pending marks,
  // those of the character before the selection count, not those of the first selected one.
  const MarkKinds typing = s.pending_here() ? *s.pending_marks : typing_marks_at(s, a);
  s.pending_marks.reset();
  splice(s, a, b, "\n", typing, static_cast<std::uint8_t>(block.kind), block.level, soft);
  record_history(s, std::move(before), false);
}

// True only for a bare caret at the very end of the text, with no composition, on a last line that
// is a quote or code.
bool can_exit_block_at_end(const el::EditState& s) {
  if (s.secure != 0 || s.mode == el::LineMode::Single || s.composition) return false;
  if (s.anchor != s.text.size() || s.caret != s.text.size() || s.line_kinds.empty()) return false;
  const BlockKind k = el::block_attr(s.line_kinds.back()).kind;
  return k == BlockKind::Quote || k == BlockKind::Code;
}

void append_paragraph(el::EditState& s) {
  s.after_edit();
  history_mut(s);
  std::optional<el::EditSnapshot> before = step_start(s);
  s.pending_marks.reset();
  // Passes kind 0 instead of the inherited one, so the new line does not continue a code block. It
  // goes at the end of the text wherever the caret was, and the caret lands on it.
  splice(s, s.text.size(), s.text.size(), "\n", {}, 0, 0, false);
  record_history(s, std::move(before), false);
}

std::optional<MarkKind> format_shortcut_kind(const el::EditState& s, const el::KeyEvent& event) {
  const auto* c = std::get_if<el::CommandKey>(&event.key);
  // Shift, Alt or the logo key rule the shortcut out. The field must be rich, not secure, and have
  // its format kinds set.
  if (c == nullptr || event.shift || event.alt || event.logo || !s.rich || s.secure != 0 || !s.format_kinds) {
    return std::nullopt;
  }
  MarkKind k;
  switch (c->ch) {
    case U'b': k = MarkKind::Bold; break;
    case U'i': k = MarkKind::Italic; break;
    case U'u': k = MarkKind::Underline; break;
    default: return std::nullopt;
  }
  if (!s.allows(k)) return std::nullopt;
  return k;
}

}  // namespace kelp::edit
