// The rich-text structure of an edit state: the normal form of its marks, the
// per-line blocks and soft breaks, and the structure sync every edit runs.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "base/count_byte.h"
#include "kelp/el/edit_display.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/stamp_digest.h"
#include "kelp/text/hash.h"

namespace kelp::el {
namespace {

bool by_range(const Mark& a, const Mark& b) {
  return a.range.start != b.range.start ? a.range.start < b.range.start : a.range.end < b.range.end;
}

std::string_view value_of(const Mark& m) { return m.value ? std::string_view(*m.value) : std::string_view(); }

// The byte ranges of the code lines, each with its line feed, in text order.
std::vector<TextRange> code_ranges(const EditState& s) {
  std::vector<TextRange> out;
  const std::string_view t = s.text;
  std::size_t start = 0;
  for (std::size_t line = 0;; ++line) {
    const std::size_t nl = t.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? t.size() : nl + 1;
    if (s.block(line).kind == BlockKind::Code) {
      if (!out.empty() && out.back().end == start) out.back().end = static_cast<std::uint32_t>(end);
      else out.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
    }
    if (nl == std::string_view::npos || line + 1 >= s.line_kinds.size()) break;
    start = nl + 1;
  }
  return out;
}

// Takes the code lines out of every mark, splitting a mark that spans one. A mark [2, 12) over a
// code line [5, 9) leaves [2, 5) and [9, 12); a mark wholly inside the code line goes.
void cut_code_lines(EditState& s) {
  if (std::none_of(s.line_kinds.begin(), s.line_kinds.end(),
                   [](std::uint16_t e) { return block_attr(e).kind == BlockKind::Code; })) {
    return;
  }
  const std::vector<TextRange> code = code_ranges(s);
  std::vector<Mark> out;
  out.reserve(s.marks.size());
  for (Mark& m : s.marks) {
    std::uint32_t pos = m.range.start;
    // The first code range that ends after the mark's start; those before it cannot touch the
    // mark.
    auto it = std::upper_bound(code.begin(), code.end(), pos, [](std::uint32_t p, const TextRange& r) { return p < r.end; });
    bool cut = false;
    for (; it != code.end() && it->start < m.range.end; ++it) {
      cut = true;
      if (it->start > pos) out.push_back({m.kind, {pos, it->start}, m.value});
      // `pos` is the first byte of the mark not yet dealt with.
      pos = std::max(pos, it->end);
    }
    if (!cut) {
      out.push_back(std::move(m));
    } else if (pos < m.range.end) {
      // The value is copied, not moved, because an earlier piece of the same mark may hold it too.
      out.push_back({m.kind, {pos, m.range.end}, m.value});
    }
  }
  s.marks = std::move(out);
}

// Joins marks of one kind that overlap or touch: [0, 3) and [3, 5) become [0, 5), while [0, 3) and
// [4, 5) stay apart.
void merge_plain(std::vector<Mark>& group, std::vector<Mark>& out) {
  if (group.empty()) return;
  std::stable_sort(group.begin(), group.end(), by_range);
  Mark current = std::move(group.front());
  for (std::size_t i = 1; i < group.size(); ++i) {
    if (group[i].range.start <= current.range.end) {
      // The larger end is taken because a later mark may lie inside the current one, as [2, 4)
      // does in [0, 9).
      current.range.end = std::max(current.range.end, group[i].range.end);
    } else {
      out.push_back(std::move(current));
      current = std::move(group[i]);
    }
  }
  out.push_back(std::move(current));
}

// Makes the links disjoint, then joins touching ones with the same target. Where two overlap, the
// one later in the list keeps the shared bytes.
void merge_links(std::vector<Mark>& group, std::vector<Mark>& out) {
  if (group.empty()) return;
  std::vector<TextRange> pairs;
  pairs.reserve(group.size());
  for (const Mark& m : group) pairs.push_back(m.range);
  std::stable_sort(pairs.begin(), pairs.end(), [](TextRange a, TextRange b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  bool overlap = false;
  // Comparing neighbours is enough: once sorted by start, a range that reaches into a later one
  // also reaches into the one right after it.
  for (std::size_t i = 1; i < pairs.size() && !overlap; ++i) overlap = pairs[i].start < pairs[i - 1].end;
  if (overlap) {
    std::vector<Mark> result;
    // Each link in turn is cut out of those placed before it. With [0, 10) placed, adding [4, 6)
    // leaves [0, 4), [6, 10) and [4, 6). The list is rebuilt for every link, so this runs only
    // when an overlap was found.
    for (Mark& link : group) {
      std::vector<Mark> next;
      for (Mark& e : result) {
        if (e.range.start < link.range.end && link.range.start < e.range.end) {
          if (e.range.start < link.range.start) next.push_back({e.kind, {e.range.start, link.range.start}, e.value});
          if (link.range.end < e.range.end) next.push_back({e.kind, {link.range.end, e.range.end}, e.value});
        } else {
          next.push_back(std::move(e));
        }
      }
      next.push_back(std::move(link));
      result = std::move(next);
    }
    group = std::move(result);
  }
  // The carving appends each new link last, so its pieces are not in text order yet.
  std::stable_sort(group.begin(), group.end(), by_range);
  Mark current = std::move(group.front());
  for (std::size_t i = 1; i < group.size(); ++i) {
    // Nothing overlaps by now, so this joins only links that touch. A link without a value
    // compares equal to one with an empty value.
    if (group[i].range.start <= current.range.end && value_of(group[i]) == value_of(current)) {
      current.range.end = std::max(current.range.end, group[i].range.end);
    } else {
      out.push_back(std::move(current));
      current = std::move(group[i]);
    }
  }
  out.push_back(std::move(current));
}

// Pills are kept whole or dropped, never cut or joined. Of [0, 4), [2, 6) and [4, 8) the first and
// third stay. The ranges must already lie within the text, as `substr` throws for a start past its
// end.
void keep_pills(const std::string_view text, std::vector<Mark>& group, std::vector<Mark>& out) {
  std::stable_sort(group.begin(), group.end(), by_range);
  std::uint32_t running = 0;
  for (Mark& m : group) {
    if (m.range.start < running) continue;
    if (text.substr(m.range.start, m.range.end - m.range.start).find('\n') != std::string_view::npos) continue;
    // Moves on only for a kept pill, so one dropped for its line feed does not push out a later
    // pill that overlaps it.
    running = m.range.end;
    out.push_back(std::move(m));
  }
}

bool on_char_start(std::string_view t, std::uint32_t o) {
  return o == t.size() || (o < t.size() && (static_cast<unsigned char>(t[o]) & 0xC0) != 0x80);
}

// Whether the marks already are in normal form, checked in one pass: most
// edits leave them so, and sorting tens of thousands of marks on every
// keystroke of a long field would cost more than the edit.
bool already_normal(const EditState& s) {
  // Any code line sends the state down the full path, where the marks are cut against it.
  if (std::any_of(s.line_kinds.begin(), s.line_kinds.end(),
                  [](std::uint16_t e) { return block_attr(e).kind == BlockKind::Code; })) {
    return false;
  }
  const std::string_view t = s.text;
  std::array<std::optional<std::size_t>, 7> last{};  // the index of the latest mark of each kind
  for (std::size_t i = 0; i < s.marks.size(); ++i) {
    const Mark& m = s.marks[i];
    const auto k = static_cast<std::size_t>(m.kind);
    // The kind is tested before it is used as an index into `last`.
    if (k >= last.size() || m.range.start >= m.range.end || m.range.end > t.size()) return false;
    if (!on_char_start(t, m.range.start) || !on_char_start(t, m.range.end)) return false;
    if (i > 0) {
      const Mark& p = s.marks[i - 1];
      if (!in_mark_order(p, m)) return false;
    }
    if (last[k]) {
      const Mark& p = s.marks[*last[k]];
      if (m.kind == MarkKind::Pill || m.kind == MarkKind::Link) {
        // Pills and links may touch the one before them, but touching links with the same target
        // would be merged, so they are not normal yet.
        if (m.range.start < p.range.end) return false;
        if (m.kind == MarkKind::Link && m.range.start == p.range.end && value_of(m) == value_of(p)) return false;
      } else if (m.range.start <= p.range.end) {
        return false;
      }
    }
    if (m.kind == MarkKind::Pill && t.substr(m.range.start, m.range.end - m.range.start).find('\n') != std::string_view::npos) {
      return false;
    }
    last[k] = i;
  }
  return true;
}

}  // namespace

std::size_t EditState::line_of(std::size_t offset) const {
  const std::size_t end = std::min(offset, text.size());
  return base::count_byte(std::string_view(text).substr(0, end), '\n');
}

// The range leaves out the line feed: "ab\ncd" gives {0, 2} and {3, 5}. A line past the last gives
// an empty range at the end of the text.
std::pair<std::size_t, std::size_t> EditState::line_range(std::size_t line) const {
  const std::string_view t = text;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line; ++i) {
    const std::size_t nl = t.find('\n', start);
    if (nl == std::string_view::npos) return {t.size(), t.size()};
    start = nl + 1;
  }
  const std::size_t nl = t.find('\n', start);
  return {start, nl == std::string_view::npos ? t.size() : nl};
}

// The binary search needs `soft_breaks` sorted, which `sync_content` sees to.
bool EditState::soft(std::size_t line) const {
  return std::binary_search(soft_breaks.begin(), soft_breaks.end(), static_cast<std::uint32_t>(line));
}

void EditState::normalize_marks() {
  if (marks.empty()) return;
  // Comes before the quick check, which does not look at whether a kind is allowed.
  if (format_kinds) {
    std::erase_if(marks, [&](const Mark& m) { return !allows(m.kind); });
    if (marks.empty()) return;
  }
  if (already_normal(*this)) return;
  const std::string_view t = text;
  for (Mark& m : marks) {
    // Both ends move back to a character start, so a mark over part of one character can become
    // empty: in "h\xC3\xA9llo" [1, 2) turns into [1, 1) and is erased below.
    m.range.start = char_start(t, m.range.start);
    m.range.end = char_start(t, m.range.end);
  }
  std::erase_if(marks, [](const Mark& m) { return m.range.start >= m.range.end; });
  cut_code_lines(*this);
  std::array<std::vector<Mark>, 7> groups;
  for (Mark& m : marks) {
    if (m.range.start >= m.range.end) continue;
    const auto k = static_cast<std::size_t>(m.kind);
    // A mark whose kind has no group is dropped.
    if (k < groups.size()) groups[k].push_back(std::move(m));
  }
  std::vector<Mark> out;
  out.reserve(marks.size());
  for (std::size_t k = 0; k < 5; ++k) merge_plain(groups[k], out);
  merge_links(groups[5], out);
  keep_pills(t, groups[6], out);
  // The groups were written out one kind after another, so the marks need a common order again.
  std::stable_sort(out.begin(), out.end(), in_mark_order);
  marks = std::move(out);
}

// Moves selection ends that lie strictly inside a pill to its edges; an end already on an edge
// stays.
void EditState::snap_out_of_pills() {
  const auto inside = [&](std::uint32_t p) -> const Mark* {
    for (const Mark& m : marks) {
      if (m.kind == MarkKind::Pill && m.range.start < p && p < m.range.end) return &m;
    }
    return nullptr;
  };
  if (std::none_of(marks.begin(), marks.end(), [](const Mark& m) { return m.kind == MarkKind::Pill; })) return;
  if (anchor == caret) {
    if (const Mark* pill = inside(caret)) {
      // A lone caret goes to the nearer edge, and to the end on a tie: in a pill [4, 10) offset 6
      // goes to 4 and offset 7 to 10.
      const std::uint32_t to = caret - pill->range.start < pill->range.end - caret ? pill->range.start : pill->range.end;
      anchor = caret = to;
    }
    return;
  }
  // A selection grows outward to take in the whole pill. The direction is read before either end
  // moves.
  const bool forward = caret > anchor;
  if (const Mark* pill = inside(anchor)) anchor = forward ? pill->range.start : pill->range.end;
  if (const Mark* pill = inside(caret)) caret = forward ? pill->range.end : pill->range.start;
}

std::uint64_t EditState::content_digest() const {
  text::KeyHasher h;
  h.write(stamp_text_digest(text));
  h.write_bool(secure);
  // Adding one tells a set of no kinds from no set at all.
  h.write(format_kinds ? *format_kinds + 1ull : 0);
  h.write(block_kinds ? *block_kinds + 1ull : 0);
  // Of the values the sync reads only those of links that touch the link before them
  // (touching links with one target merge). The others are left out: reading tens of
  // thousands of scattered strings on every keystroke would cost more than the sync.
  // Each mark's range and kind take one product of their own lane; the values read go
  // to the main hash in mark order.
  h.write(marks.size());
  text::PairLane ranges;
  const Mark* last_link = nullptr;
  for (const Mark& m : marks) {
    ranges.absorb(std::bit_cast<std::uint64_t>(m.range), static_cast<std::uint64_t>(m.kind));
    if (m.kind != MarkKind::Link) continue;
    if (last_link != nullptr && last_link->range.end == m.range.start) {
      h.write_str(last_link->value ? std::string_view(*last_link->value) : std::string_view());
      h.write_bool(m.value.has_value());
      h.write_str(m.value ? std::string_view(*m.value) : std::string_view());
    }
    last_link = &m;
  }
  h.write(ranges.finish());
  h.write(text::digest_bytes(
      {reinterpret_cast<const char*>(line_kinds.data()), line_kinds.size() * sizeof(std::uint16_t)}));
  h.write(text::digest_bytes(
      {reinterpret_cast<const char*>(soft_breaks.data()), soft_breaks.size() * sizeof(std::uint32_t)}));
  return h.finish();
}

std::uint64_t EditState::selection_digest() const {
  text::KeyHasher h;
  // Each end has its own half of the word, so a selection and its reverse give different words.
  h.write((std::uint64_t{anchor} << 32) | caret);
  h.write((std::uint64_t{pending_anchor} << 32) | pending_caret);
  // No list writes 0 and an empty list writes 1.
  h.write(pending_marks ? pending_marks->size() + 1 : 0);
  if (pending_marks) {
    for (const PendingMark& p : *pending_marks) h.write(static_cast<std::uint64_t>(p.kind));
  }
  return h.finish();
}

SyncStamp EditState::sync_stamp() const {
  return {.text_size = text.size(),
          .mark_count = marks.size(),
          .line_count = line_kinds.size(),
          .digest = content_digest(),
          .selection = selection_digest()};
}

void EditState::after_edit() {
  ++changes;
  // The sync is idempotent: a state that still is what the last one left needs none.
  // The sizes tell most changed states apart before the content's digest is worked out.
  if (synced && synced->text_size == text.size() && synced->mark_count == marks.size() &&
      synced->line_count == line_kinds.size()) {
    if (content_digest() == synced->digest) {
      // The content is in synced form; only the selection may have moved since.
      if (synced->selection == selection_digest()) return;
      // This can move the ends or drop pending marks, so the selection is digested again
      // afterwards.
      sync_selection();
      synced->selection = selection_digest();
      return;
    }
  }
  sync_structure();
  // Taken after the sync, so that the stamp describes the state the sync left and the next call
  // can match it.
  synced = sync_stamp();
}

// For a caller whose edit already left the state in synced form: nothing is synced here, and the
// stamp vouches for the state as it is.
void EditState::after_synced_edit() {
  ++changes;
  synced = sync_stamp();
}

void EditState::sync_structure() {
  // Content goes first: the selection pass reads the pills and line kinds that it settles.
  sync_content();
  sync_selection();
}

void EditState::sync_content() {
  if (secure) {
    marks.clear();
    line_kinds.clear();
    soft_breaks.clear();
    return;
  }
  const std::string_view t = text;
  const std::size_t lines = base::count_byte(t, '\n') + 1;
  // One entry per line; lines added at the end get 0, and surplus entries go.
  line_kinds.resize(lines, 0);
  if (block_kinds) {
    for (std::uint16_t& e : line_kinds) {
      if (!allows(block_attr(e).kind)) e = 0;
    }
  }
  if (!soft_breaks.empty()) {
    std::sort(soft_breaks.begin(), soft_breaks.end());
    soft_breaks.erase(std::unique(soft_breaks.begin(), soft_breaks.end()), soft_breaks.end());
    std::erase_if(soft_breaks, [&](std::uint32_t l) { return l == 0 || l >= lines; });
  }
  // Runs once the line kinds are settled, because marks are cut by the code lines they name.
  normalize_marks();
}

void EditState::sync_selection() {
  const std::string_view t = text;
  anchor = char_start(t, anchor);
  caret = char_start(t, caret);
  if (secure) {
    pending_marks.reset();
    return;
  }
  // Precedes the test of the pending marks, since it may move the anchor whose line is looked up
  // there.
  snap_out_of_pills();
  if (pending_marks) {
    // Code lines carry no marks, so none may wait there for typed text either.
    if (!pending_here() || block(line_of(anchor)).kind == BlockKind::Code) {
      pending_marks.reset();
    } else if (format_kinds) {
      std::erase_if(*pending_marks, [&](const PendingMark& p) { return !allows(p.kind); });
    }
  }
}

}  // namespace kelp::el
