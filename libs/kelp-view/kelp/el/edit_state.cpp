#include "kelp/el/edit_state.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/count_byte.h"
#include "kelp/el/edit_display.h"
#include "kelp/el/field_runs.h"
#include "kelp/el/kept_text.h"
#include "kelp/el/spare_list.h"
#include "kelp/el/wipe.h"

namespace kelp::el {
namespace {

constexpr std::size_t kEditFieldsSize = 472;

constexpr std::string_view kBullet = "\u2022";

std::vector<std::uint16_t> plain_lines(std::string_view text) {
  return std::vector<std::uint16_t>(base::count_byte(text, '\n') + 1, 0);
}

// The span a mark of `kind` gives its range; none for the kinds drawn
// otherwise (struck text as edit ranges, pills as their own boxes).
std::optional<TextSpan> mark_look(MarkKind kind, const TextStyle& style, const FieldPaint& paint) {
  TextSpan span;
  switch (kind) {
    case MarkKind::Bold:
      span.weight = std::clamp(style.weight + 250.0f, 600.0f, 900.0f);
      return span;
    case MarkKind::Italic:
      span.italic = true;
      return span;
    case MarkKind::Underline:
      span.underline = Color{0, 0, 0, 0};
      return span;
    case MarkKind::Code:
      span.code = true;
      span.color = paint.code_text;
      span.background = paint.colors[0];
      span.background_padding = 2;
      return span;
    case MarkKind::Link: {
      Color c = paint.colors[2];
      span.color = c;
      c.a = 0.65f;
      span.underline = c;
      return span;
    }
    case MarkKind::Strike:
    case MarkKind::Pill:
      return std::nullopt;
  }
  return std::nullopt;
}

// The span of every kind's look, made once: every mark of a kind looks the same, and
// copying one span per mark is much cheaper than building each of tens of thousands anew.
using MarkLooks = std::array<std::optional<TextSpan>, kMarkKindCount>;

MarkLooks mark_looks(const TextStyle& style, const FieldPaint& paint) {
  MarkLooks looks;
  for (std::size_t k = 0; k < looks.size(); ++k) looks[k] = mark_look(static_cast<MarkKind>(k), style, paint);
  return looks;
}

// The number of marks of each kind.
using KindCounts = std::array<std::size_t, kMarkKindCount>;

KindCounts kind_counts(const std::vector<Mark>& marks) {
  KindCounts counts{};
  for (const Mark& m : marks) ++counts[static_cast<std::size_t>(m.kind)];
  return counts;
}

// Link records written in order over the records of a kept list (see `SpareList`), then
// appended; the records past the last one written go when the writer does. Each record
// starts blank but for its target, which its caller writes: a kept one has each other
// field cleared (most are clear already, which costs a test, where assigning a whole
// blank record over it writes every field).
class LinkWriter {
 public:
  explicit LinkWriter(std::vector<TextLink>& list) : list_(list) {}
  LinkWriter(const LinkWriter&) = delete;
  LinkWriter& operator=(const LinkWriter&) = delete;
  ~LinkWriter() { list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(used_), list_.end()); }

  TextLink& next() {
    if (used_ == list_.size()) {
      ++used_;
      return list_.emplace_back();
    }
    TextLink& link = list_[used_++];
    clear(link);
    return link;
  }

 private:
  // A field added to the record is to be cleared below too.
  static_assert(sizeof(TextLink) == 72, "clear() clears every field of a link");
  // The record as a default one but for its target.
  static void clear(TextLink& link) {
    link.color.reset();
    if (link.details.given()) link.details = SharedLinkDetails();
    link.hit = 0;
    link.range = TextRange{};
  }

  std::vector<TextLink>& list_;
  std::size_t used_ = 0;
};

// Span records written in order over the records of a kept list (see `SpareList`), then
// appended; the records past the last one written go when the writer does. A kept record
// is assigned over, where a list built anew writes every record into fresh memory and the
// released list's records are destroyed one by one.
class SpanWriter {
 public:
  explicit SpanWriter(std::vector<TextSpan>& list) : list_(list) {}
  SpanWriter(const SpanWriter&) = delete;
  SpanWriter& operator=(const SpanWriter&) = delete;
  ~SpanWriter() { list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(used_), list_.end()); }

  TextSpan& put(const TextSpan& look) {
    if (used_ == list_.size()) {
      ++used_;
      return list_.emplace_back(look);
    }
    TextSpan& span = list_[used_++];
    span = look;
    return span;
  }

 private:
  std::vector<TextSpan>& list_;
  std::size_t used_ = 0;
};

// What one shown piece of a mark gives the display: a strike its edit range, a link its
// record, a kind with a look its span. Inlined: it runs once per mark of a field that may
// hold tens of thousands.
[[gnu::always_inline]] inline void add_piece(StyledRuns& runs, LinkWriter& links, SpanWriter& spans, const Mark& m,
                                             TextRange r, const MarkLooks& looks) {
  if (m.kind == MarkKind::Strike) {
    runs.edit_ranges.push_back(WordRecord{r.start, r.end});
  } else if (m.kind == MarkKind::Link) {
    TextLink& link = links.next();
    // The target is the mark's value itself, shared: a kept record mostly holds it
    // already, and another one takes it for a count's bump.
    if (!m.value) {
      link.target = SharedText();
    } else if (!link.target.same(*m.value)) {
      link.target = *m.value;
    }
    link.range = r;
  }
  const std::optional<TextSpan>& look = looks[static_cast<std::size_t>(m.kind)];
  if (!look) return;
  TextSpan& span = spans.put(*look);
  span.start = r.start;
  span.end = r.end;
}

// `to` made equal to `from` over the records it holds: a record's value is assigned
// only when it is not the same shared text already. A list kept from a released state
// (see `SpareList`) mostly holds the same values at the same places.
void assign_marks(std::vector<Mark>& to, const std::vector<Mark>& from) {
  if (to.size() > from.size()) to.erase(to.begin() + static_cast<std::ptrdiff_t>(from.size()), to.end());
  const std::size_t common = to.size();
  for (std::size_t i = 0; i < common; ++i) {
    Mark& t = to[i];
    const Mark& f = from[i];
    t.kind = f.kind;
    t.range = f.range;
    if (!t.value || !f.value || !t.value->same(*f.value)) t.value = f.value;
  }
  to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(common), from.end());
}

// The member-wise copy of every field, the text written by difference over what `to`
// holds and the marks over its records. A field added to the state is to be copied
// here too.
static_assert(sizeof(EditFields) == kEditFieldsSize, "copy_fields() copies every field of the state");
void copy_fields(EditFields& to, const EditFields& from) {
  assign_by_difference(to.text, from.text);
  to.composition = from.composition;
  to.display_override = from.display_override;
  assign_marks(to.marks, from.marks);
  to.line_kinds = from.line_kinds;
  to.line_values = from.line_values;
  to.pending_marks = from.pending_marks;
  to.pending_anchor = from.pending_anchor;
  to.pending_caret = from.pending_caret;
  to.soft_breaks = from.soft_breaks;
  to.rich = from.rich;
  to.format_kinds = from.format_kinds;
  to.block_kinds = from.block_kinds;
  to.undo = from.undo;
  to.history = from.history;
  to.anchor = from.anchor;
  to.caret = from.caret;
  to.secure = from.secure;
  to.revealed = from.revealed;
  to.focused = from.focused;
  to.composing = from.composing;
  to.mode = from.mode;
  to.changes = from.changes;
  to.synced = from.synced;
  to.last_change = from.last_change;
  to.edited = from.edited;
  to.touched = from.touched;
  to.caret_fallback = from.caret_fallback;
}

}  // namespace

EditHistory::~EditHistory() {
  for (std::string& s : snapshots) wipe(s);
}

std::shared_ptr<EditHistory> EditHistory::snapshot(std::string_view text) {
  auto h = std::make_shared<EditHistory>();
  h->snapshots.emplace_back(text);
  return h;
}

EditState::EditState() { history = std::make_shared<EditHistory>(); }
// A copy's marks are assigned over a released state's list, and a long text over a
// released state's text (see `kept_text.h`): a field copied for its element every build
// then allocates nothing for its marks and their values, and writes only the bytes of
// its text that an edit changed.
EditState::EditState(const EditState& other) {
  marks = SpareList<Mark>::take();
  if (!other.secure && other.text.size() >= kMinKeptBytes) text = take_kept_text(other.text.size());
  copy_fields(*this, other);
}
EditState::EditState(EditState&& other) noexcept : EditFields(std::move(other)) {}
EditState& EditState::operator=(const EditState& other) {
  if (this != &other) {
    wipe_texts();
    copy_fields(*this, other);
  }
  return *this;
}
EditState& EditState::operator=(EditState&& other) noexcept {
  if (this != &other) {
    wipe_texts();
    EditFields::operator=(std::move(other));
  }
  return *this;
}
// A moved-from state still zero-fills what its objects hold inline. A long text that is
// no secret is kept for the next copy instead (zero-filled when the slot lets it go).
EditState::~EditState() {
  if (!secure) keep_released_text(text);
  wipe_texts();
  SpareList<Mark>::park(marks);
}

void EditState::wipe_texts() {
  wipe(text);
  if (composition) wipe(composition->text);
  if (display_override) wipe(*display_override);
}

EditState EditState::from_text(std::string_view t) {
  EditState s;
  // A long text gets room to type in, as an edit that outgrows a buffer leaves it: the
  // first keystrokes then move only the text after them, not all of it to a new buffer.
  if (t.size() >= kMinKeptBytes) s.text.reserve(t.size() + t.size() / 8 + 64);
  s.text.assign(t);
  s.line_kinds = plain_lines(t);
  s.anchor = s.caret = static_cast<std::uint32_t>(t.size());
  return s;
}

DisplayText EditState::display_text() const {
  if (secure) {
    if (revealed) return {text, std::nullopt};
    if (text.empty()) return {};
    if (mode == LineMode::Multi) return {std::string(kSecureMask), std::nullopt};
    std::string mask;
    mask.reserve(char_count(text) * kBullet.size());
    for (std::size_t i = char_count(text); i > 0; --i) mask += kBullet;
    return {std::move(mask), std::nullopt};
  }
  if (!composition) return {text, std::nullopt};
  const std::string_view t = text;
  const std::uint32_t s0 = char_start(t, std::min(anchor, caret));
  const std::uint32_t s1 = char_start(t, std::max(anchor, caret));
  std::string shown;
  shown.reserve(t.size() + composition->text.size());
  shown.append(t.substr(0, s0)).append(composition->text).append(t.substr(s1));
  return {std::move(shown), TextRange{s0, static_cast<std::uint32_t>(s0 + composition->text.size())}};
}

std::uint32_t EditState::to_display_offset(std::uint32_t offset) const {
  const auto length = static_cast<std::uint32_t>(text.size());
  if (!hidden()) return std::min(offset, length);
  if (mode == LineMode::Multi) return text.empty() ? 0 : static_cast<std::uint32_t>(kSecureMask.size());
  const std::string_view before = std::string_view(text).substr(0, std::min(offset, length));
  return static_cast<std::uint32_t>(char_count(before) * kBullet.size());
}

std::uint32_t EditState::to_text_offset(std::uint32_t d) const {
  const auto length = static_cast<std::uint32_t>(text.size());
  if (!hidden()) return std::min(d, length);
  if (mode == LineMode::Multi) return length;
  std::size_t chars = d / kBullet.size();
  for (std::uint32_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == 0) return i;
    --chars;
  }
  return length;
}

std::vector<TextRange> EditState::display_ranges(std::uint32_t a, std::uint32_t b) const {
  if (a >= b || hidden()) return {};
  const std::string_view t = text;
  a = char_start(t, a);
  b = char_start(t, b);
  if (a >= b) return {};
  if (!composition || secure) return {{a, b}};
  const std::uint32_t s0 = char_start(t, std::min(anchor, caret));
  const std::uint32_t s1 = char_start(t, std::max(anchor, caret));
  const auto len = static_cast<std::int64_t>(composition->text.size());
  const std::int64_t delta = len - (static_cast<std::int64_t>(s1) - s0);
  auto shift = [&](std::uint32_t v) { return static_cast<std::uint32_t>(v + delta); };
  if (b <= s0) return {{a, b}};
  if (a >= s1) return {{shift(a), shift(b)}};
  std::vector<TextRange> out;
  if (a < s0) out.push_back({a, s0});
  if (b > s1) out.push_back({static_cast<std::uint32_t>(s0 + len), shift(b)});
  return out;
}

StyledRuns EditState::styled_runs(const TextStyle& style, const FieldPaint& paint) const {
  return field_runs(*this, style, paint, nullptr);
}

StyledRuns field_runs(const EditState& state, const TextStyle& style, const FieldPaint& paint,
                      std::vector<TextPill>* pills) {
  StyledRuns runs;
  if (state.secure) return runs;
  const MarkLooks looks = mark_looks(style, paint);
  // Each list is made at its final size: a list grown by doubling moves every link
  // record of a large field several times.
  const KindCounts counts = kind_counts(state.marks);
  std::size_t styled = 0;
  for (std::size_t k = 0; k < kMarkKindCount; ++k) styled += looks[k] ? counts[k] : 0;
  // A pre-edit splits a mark in two at most; code lines add a span each, pending marks two.
  const std::size_t pieces = state.composition ? 2 : 1;
  const auto code_lines =
      static_cast<std::size_t>(std::count_if(state.line_kinds.begin(), state.line_kinds.end(),
                                             [](std::uint16_t e) { return block_attr(e).kind == BlockKind::Code; }));
  // The span and link records are written over those of released lists, kept for this.
  runs.spans = SpareList<TextSpan>::take();
  runs.spans.reserve(styled * pieces + code_lines + 2);
  runs.links = SpareList<TextLink>::take();
  runs.links.reserve(counts[static_cast<std::size_t>(MarkKind::Link)] * pieces);
  runs.edit_ranges.reserve(counts[static_cast<std::size_t>(MarkKind::Strike)] * pieces);
  if (pills != nullptr) pills->reserve(counts[static_cast<std::size_t>(MarkKind::Pill)]);
  {
    LinkWriter links(runs.links);
    SpanWriter spans(runs.spans);
    if (state.composition) {
      for (const Mark& m : state.marks) {
        for (const TextRange r : state.display_ranges(m.range.start, m.range.end))
          add_piece(runs, links, spans, m, r, looks);
      }
    } else {
      // Without a pre-edit every mark shows over its own range: no ranges to split. The
      // pills are listed in the same pass, each pill mark's range its box's.
      for (const Mark& m : state.marks) {
        if (pills != nullptr && m.kind == MarkKind::Pill)
          pills->push_back({.start = m.range.start, .end = m.range.end});
        if (m.range.start < m.range.end) add_piece(runs, links, spans, m, m.range, looks);
      }
    }
  }
  const std::string shown = state.composition ? state.display_text().text : std::string();
  const std::string_view t = state.composition ? std::string_view(shown) : std::string_view(state.text);
  if (state.composition) {
    // The pre-edit takes the formatting that typed text would.
    const std::uint32_t s0 = char_start(state.text, std::min(state.anchor, state.caret));
    const auto len = static_cast<std::uint32_t>(state.composition->text.size());
    if (len > 0 && state.pending_here()) {
      for (const PendingMark& p : *state.pending_marks) {
        if (p.kind == MarkKind::Bold || p.kind == MarkKind::Italic) {
          TextSpan span;
          span.start = s0;
          span.end = s0 + len;
          if (p.kind == MarkKind::Bold)
            span.weight = std::clamp(style.weight + 250.0f, 600.0f, 900.0f);
          else
            span.italic = true;
          runs.spans.push_back(span);
        }
      }
    }
  }
  runs.line_kinds = state.line_kinds;
  if (state.composition) {
    const std::uint32_t s0 = char_start(state.text, std::min(state.anchor, state.caret));
    const std::uint32_t s1 = char_start(state.text, std::max(state.anchor, state.caret));
    const std::size_t v = state.line_of(s0), w = state.line_of(s1);
    if (v < w && w < runs.line_kinds.size()) {
      runs.line_kinds.erase(runs.line_kinds.begin() + static_cast<std::ptrdiff_t>(v + 1),
                            runs.line_kinds.begin() + static_cast<std::ptrdiff_t>(w + 1));
    }
    const std::uint16_t fill = v < state.line_kinds.size() ? state.line_kinds[v] : 0;
    runs.line_kinds.resize(std::max(runs.line_kinds.size(), base::count_byte(t, '\n') + 1), fill);
  } else if (!state.synced || state.synced->text_size != state.text.size() ||
             state.synced->line_count != state.line_kinds.size()) {
    // A synced state holds one entry per line already: only another one is counted.
    runs.line_kinds.resize(std::max(runs.line_kinds.size(), base::count_byte(t, '\n') + 1), 0);
  }
  // Code lines show in the code colour, after the mark spans. Without a pre-edit the
  // lines are the state's own, counted above (a line added for the count is a paragraph).
  const bool any_code = state.composition
                            ? std::any_of(runs.line_kinds.begin(), runs.line_kinds.end(),
                                          [](std::uint16_t e) { return block_attr(e).kind == BlockKind::Code; })
                            : code_lines > 0;
  std::size_t start = 0;
  for (std::size_t line = 0; any_code && line < runs.line_kinds.size() && start <= t.size(); ++line) {
    const std::size_t nl = t.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? t.size() : nl;
    if (block_attr(runs.line_kinds[line]).kind == BlockKind::Code && end > start) {
      TextSpan span;
      span.start = static_cast<std::uint32_t>(start);
      span.end = static_cast<std::uint32_t>(end);
      span.code = true;
      span.color = paint.code_text;
      runs.spans.push_back(span);
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return runs;
}

std::vector<DecorationRun> EditState::mark_runs() const {
  std::vector<DecorationRun> runs;
  if (secure) return runs;
  runs.reserve(marks.size());
  if (!composition) {
    for (const Mark& m : marks) {
      if (m.range.start < m.range.end) runs.emplace_back(RunStyle{m.kind}, std::nullopt, m.range);
    }
    return runs;
  }
  for (const Mark& m : marks) {
    for (const TextRange r : display_ranges(m.range.start, m.range.end)) {
      runs.push_back({RunStyle{m.kind}, std::nullopt, r});
    }
  }
  return runs;
}

void EditState::set_secure(bool on) {
  const bool was = secure;
  secure = on;
  if (on && !was) {
    history = std::make_shared<EditHistory>();
    undo.snapshot.reset();
    if (composition) {
      wipe(composition->text);
      composition.reset();
    }
  }
}

void EditState::reset_text(std::string next) {
  wipe_assign(text, std::move(next));
  anchor = caret = static_cast<std::uint32_t>(text.size());
  marks.clear();
  line_kinds = secure ? std::vector<std::uint16_t>{} : plain_lines(text);
  line_values.clear();
  soft_breaks.clear();
  pending_marks.reset();
  if (composition) {
    wipe(composition->text);
    composition.reset();
  }
  composing = 0;
  touched = 0;
  history = std::make_shared<EditHistory>();
  if (undo.on) undo.snapshot = secure ? nullptr : EditHistory::snapshot(text);
}

void EditState::hide_secure() {
  if (!secure) return;
  revealed = false;
  const std::uint32_t a = char_start(text, anchor), c = char_start(text, caret);
  const TextRange shown = display_range(*this, std::min(a, c), std::max(a, c));
  const std::uint8_t was_touched = touched;
  reset_text(display_text().text);
  touched = was_touched;
  anchor = a <= c ? shown.start : shown.end;
  caret = a <= c ? shown.end : shown.start;
}

}  // namespace kelp::el
