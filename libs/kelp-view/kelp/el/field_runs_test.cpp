// The display's passes over a field's marks and spans against the slower passes they
// stand for: the runs listed with the pills are the runs listed without, and the pills
// are the pill marks' ranges; the spans finished in one pass are the spans merged when
// out of order and then coloured.
#include "kelp/el/field_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// The spans as the display finished them before the one pass: merged when out of
// order, then every clear underline given the span's colour or the text's.
std::vector<TextSpan> finished_slowly(std::vector<TextSpan> spans, Color text_color) {
  if (!spans_ordered(spans)) spans = normalize_spans(spans);
  for (TextSpan& s : spans) {
    if (s.underline && *s.underline == Color{0, 0, 0, 0}) s.underline = s.color.value_or(text_color);
  }
  return spans;
}

TextSpan span(std::uint32_t start, std::uint32_t end, std::optional<Color> underline = std::nullopt,
              std::optional<Color> color = std::nullopt) {
  TextSpan s;
  s.start = start;
  s.end = end;
  s.underline = underline;
  s.color = color;
  return s;
}

TEST(FinishFieldSpans, OnePassGivesTheMergedAndColouredSpans) {
  const Color clear{0, 0, 0, 0};
  const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1}, text{0.2f, 0.2f, 0.2f, 1};
  struct Case {
    const char* name;
    std::vector<TextSpan> spans;
    Color text_color;
  };
  const std::vector<Case> cases = {
      {"none", {}, text},
      {"one empty span", {span(3, 3, clear)}, text},
      {"in order, clear underlines", {span(0, 4, clear), span(4, 8, clear, red), span(9, 12, blue)}, text},
      {"in order, a last span empty", {span(0, 4, clear), span(6, 6, clear, red)}, text},
      {"overlap after coloured spans",
       {span(0, 2, clear), span(3, 5, clear, red), span(6, 10, clear), span(8, 12, std::nullopt, blue)},
       text},
      {"an empty span first", {span(2, 2, clear, red), span(2, 6, clear)}, text},
      {"out of order at the start", {span(5, 9, clear, blue), span(0, 3, clear)}, text},
      {"overlapping underlines of two colours", {span(0, 6, clear, red), span(3, 9, clear, blue)}, text},
      {"the text's colour clear itself", {span(0, 4, clear), span(2, 7, clear, red)}, clear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextSpan> got = c.spans;
    finish_field_spans(got, c.text_color);
    EXPECT_EQ(got, finished_slowly(c.spans, c.text_color));
  }
}

EditState pill_state(bool composing) {
  EditState s = EditState::from_text("ask Ann and Bob\nabout it now");
  s.rich = true;
  s.marks = {{MarkKind::Pill, {4, 7}, "user:ann"},
             {MarkKind::Bold, {8, 11}, {}},
             {MarkKind::Link, {8, 15}, "https://example.org"},
             {MarkKind::Pill, {12, 15}, "user:bob"},
             {MarkKind::Underline, {16, 21}, {}}};
  s.anchor = s.caret = 10;
  s.after_edit();
  if (composing) {
    // The pre-edit stands in for a selection over the first pill.
    s.anchor = 2;
    s.composition = Composition{.text = "IME", .cursor = std::nullopt};
  }
  return s;
}

// The field's runs are the same with the pills listed or not; listed, the pills are the
// pill marks' ranges; and the element shows those pills, or with a pre-edit only the
// ones it leaves whole.
TEST(FieldRuns, PillsListedWithTheRunsAreThePillMarks) {
  const TextStyle style{.weight = 400};
  const FieldPaint paint;
  for (const bool composing : {false, true}) {
    SCOPED_TRACE(composing ? "composing" : "no pre-edit");
    const EditState s = pill_state(composing);
    std::vector<TextPill> pills;
    const StyledRuns with = field_runs(s, style, paint, composing ? nullptr : &pills);
    const StyledRuns without = s.styled_runs(style, paint);
    EXPECT_EQ(with.spans, without.spans);
    EXPECT_EQ(with.edit_ranges, without.edit_ranges);
    EXPECT_EQ(with.line_kinds, without.line_kinds);
    ASSERT_EQ(with.links.size(), without.links.size());
    for (std::size_t i = 0; i < with.links.size(); ++i) {
      EXPECT_EQ(std::string(with.links[i].target), std::string(without.links[i].target));
      EXPECT_EQ(with.links[i].range, without.links[i].range);
    }
    std::vector<TextRange> want, listed, shown;
    for (const Mark& m : s.marks) {
      if (m.kind != MarkKind::Pill) continue;
      const std::vector<TextRange> r = s.display_ranges(m.range.start, m.range.end);
      if (r.size() == 1 && r[0].end - r[0].start == m.range.end - m.range.start) want.push_back(r[0]);
    }
    for (const TextPill& p : pills) listed.push_back({p.start, p.end});
    if (!composing) {
      EXPECT_EQ(listed, want);
    }
    const El input = El::text_input(s, style);
    for (const TextPill& p : input.text_body()->pills) shown.push_back({p.start, p.end});
    EXPECT_EQ(shown, want);
    EXPECT_EQ(want.size(), composing ? 1u : 2u);
  }
}

}  // namespace
}  // namespace kelp::el
