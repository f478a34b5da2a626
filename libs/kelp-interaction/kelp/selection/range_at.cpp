/*
 * Finds the span a press selects in a text field: the offset is first moved to a character start,
 * then whole pills override the plain word and line rules. The pill helpers scan the field's marks
 * and skip those that whole_pill turns down, which therefore act as ordinary text.
 */
#include "kelp/selection/range_at.h"

#include <algorithm>
#include <optional>

#include "kelp/selection/text_at.h"

namespace kelp::selectable {
namespace {

using window_state::ByteRange;
using window_state::Granularity;

// A UTF-8 continuation byte has the form 10xxxxxx, so any other byte starts a character.
bool on_boundary(std::string_view text, std::uint32_t i) {
  return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

// Inside a pill a click lands on its nearer edge, the end on a tie.
std::optional<std::uint64_t> pill_edge(const el::EditState& s, std::uint64_t at) {
  for (const el::Mark& m : s.marks) {
    if (!whole_pill(m, s.text) || !(m.range.start < at && at < m.range.end)) continue;
    // For a pill at [3, 8), offset 5 is 2 from the start and 3 from the end, so it gives 3.
    return at - m.range.start < m.range.end - at ? m.range.start : m.range.end;
  }
  return std::nullopt;
}

// The end is excluded, so where two pills touch, the offset between them belongs to the second.
const el::Mark* pill_holding(const el::EditState& s, std::uint64_t at) {
  const auto found = std::ranges::find_if(s.marks, [&](const el::Mark& m) {
    return whole_pill(m, s.text) && m.range.start <= at && at < m.range.end;
  });
  return found == s.marks.end() ? nullptr : &*found;
}

// A word or line that reaches into a pill takes the whole pill.
ByteRange widened(const el::EditState& s, ByteRange r) {
  // r changes as the loop runs, so a later mark is measured against the range already widened.
  for (const el::Mark& m : s.marks) {
    if (!whole_pill(m, s.text)) continue;
    if (m.range.start < r.end && m.range.end >= r.end) r.end = m.range.end;
    if (m.range.start < r.start && m.range.end > r.start) r.start = m.range.start;
  }
  return r;
}

}  // namespace

bool whole_pill(const el::Mark& m, std::string_view text) {
  const el::TextRange r = m.range;
  // The bounds are tested before substr, which throws when the start is past the text.
  return m.kind == el::MarkKind::Pill && r.start < r.end && r.end <= text.size() && on_boundary(text, r.start) &&
         on_boundary(text, r.end) && text.substr(r.start, r.end - r.start).find('\n') == std::string_view::npos;
}

ByteRange range_at(const el::EditState& s, std::uint64_t offset, Granularity unit) {
  const std::string_view text = s.text;
  const std::uint64_t at = selection::clamp_to_char(text, offset);
  if (unit == Granularity::character) {
    const std::uint64_t edge = pill_edge(s, at).value_or(at);
    return {edge, edge};
  }
  // Decided before any word or pill is looked up, so the answer does not depend on where the press
  // fell.
  if (s.secure != 0 || (unit == Granularity::line && s.mode == el::LineMode::Single)) return {0, text.size()};
  const el::Mark* pill = pill_holding(s, at);
  if (pill && unit == Granularity::word) return {pill->range.start, pill->range.end};
  ByteRange r = selection::word_bounds(text, at, unit);
  if (pill) r = {std::min<std::uint64_t>(r.start, pill->range.start), std::max<std::uint64_t>(r.end, pill->range.end)};
  return widened(s, r);
}

}  // namespace kelp::selectable
