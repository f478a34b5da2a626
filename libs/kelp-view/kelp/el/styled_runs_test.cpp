// A field's style runs over a table of rich states and edits: every mark gives the runs
// it gives on its own, in mark order, and the lines' runs follow (code lines, the
// pre-edit's formatting); the mark runs and pills of the element agree with its marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/el/spare_list.h"

namespace kelp::el {
namespace {

std::uint16_t line_entry(BlockKind kind) { return block_entry(BlockAttr{kind, 0}); }

struct RunsCase {
  const char* name;
  std::string text;
  std::vector<Mark> marks;
  std::vector<std::uint16_t> line_kinds;  // empty: every line a paragraph
  std::vector<std::uint32_t> soft_breaks;
  bool secure = false;
  std::optional<Composition> composition;
  std::uint32_t anchor = 0, caret = 0;
  std::optional<std::vector<PendingMark>> pending;
  bool synced = true;  // the structure sync has run over the state
};

EditState runs_state(const RunsCase& c) {
  EditState s = EditState::from_text(c.text);
  s.rich = true;
  s.marks = c.marks;
  if (!c.line_kinds.empty()) s.line_kinds = c.line_kinds;
  s.soft_breaks = c.soft_breaks;
  s.anchor = c.anchor;
  s.caret = c.caret;
  if (c.secure) s.set_secure(true);
  if (c.synced) s.after_edit();
  s.pending_marks = c.pending;
  s.pending_anchor = s.anchor;
  s.pending_caret = s.caret;
  s.composition = c.composition;
  return s;
}

// Text typed at `at`: marks after it move, marks around it grow; then the sync.
void type_at(EditState& s, std::uint32_t at, std::string_view typed) {
  const auto n = static_cast<std::uint32_t>(typed.size());
  s.text.insert(at, typed);
  for (Mark& m : s.marks) {
    if (m.range.start >= at) m.range.start += n;
    if (m.range.end > at) m.range.end += n;
  }
  if (s.anchor >= at) s.anchor += n;
  if (s.caret >= at) s.caret += n;
  s.after_edit();
}

const std::vector<std::pair<const char*, void (*)(EditState&)>> kRunEdits = {
    {"as built", [](EditState&) {}},
    {"typed at the start", [](EditState& s) { type_at(s, 0, "ab"); }},
    {"typed inside", [](EditState& s) { type_at(s, 6, "xyz"); }},
    {"a line fed", [](EditState& s) { type_at(s, 3, "\n"); }},
    {"last mark dropped",
     [](EditState& s) {
       if (!s.marks.empty()) s.marks.pop_back();
       s.after_edit();
     }},
};

template <class T>
void append_all(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The runs as each mark gives them alone, joined in mark order, then what the lines
// and the pre-edit give without any mark.
StyledRuns joined_runs(const EditState& s, const TextStyle& style, const FieldPaint& paint) {
  StyledRuns want;
  // Alone, a mark shows over paragraph lines: the code lines' spans are counted once, below.
  EditState alone = s;
  alone.pending_marks.reset();
  alone.line_kinds.assign(s.line_kinds.size(), 0);
  for (const Mark& m : s.marks) {
    alone.marks = {m};
    const StyledRuns one = alone.styled_runs(style, paint);
    append_all(want.spans, one.spans);
    append_all(want.links, one.links);
    append_all(want.edit_ranges, one.edit_ranges);
  }
  EditState bare = s;
  bare.marks.clear();
  const StyledRuns rest = bare.styled_runs(style, paint);
  append_all(want.spans, rest.spans);
  want.line_kinds = rest.line_kinds;
  return want;
}

// One code span over each non-empty line of the shown text that its line entry makes code.
std::vector<TextSpan> code_line_spans(std::string_view shown, const std::vector<std::uint16_t>& lines,
                                      const FieldPaint& paint) {
  std::vector<TextSpan> spans;
  std::size_t start = 0;
  for (const std::uint16_t entry : lines) {
    const std::size_t end = std::min(shown.find('\n', start), shown.size());
    if (block_attr(entry).kind == BlockKind::Code && end > start) {
      TextSpan span;
      span.start = static_cast<std::uint32_t>(start);
      span.end = static_cast<std::uint32_t>(end);
      span.code = true;
      span.color = paint.code_text;
      spans.push_back(span);
    }
    if (end == shown.size()) break;
    start = end + 1;
  }
  return spans;
}

std::vector<DecorationRun> joined_mark_runs(const EditState& s) {
  std::vector<DecorationRun> want;
  EditState alone = s;
  for (const Mark& m : s.marks) {
    alone.marks = {m};
    append_all(want, alone.mark_runs());
  }
  return want;
}

std::vector<std::pair<std::string, TextRange>> link_records(const std::vector<TextLink>& links) {
  std::vector<std::pair<std::string, TextRange>> out;
  for (const TextLink& l : links) out.emplace_back(l.target, l.range);
  return out;
}

std::vector<RunsCase> runs_cases() {
  const std::string two_lines = "first line here\nsecond line there";
  return {
      {.name = "plain", .text = "plain words only"},
      {.name = "bold, italic and underline",
       .text = "some bold and slanted words",
       .marks = {{MarkKind::Bold, {5, 9}, {}}, {MarkKind::Italic, {5, 21}, {}}, {MarkKind::Underline, {22, 27}, {}}}},
      {.name = "links",
       .text = "see here and there or nowhere",
       .marks = {{MarkKind::Link, {4, 8}, "https://example.org/a-target-longer-than-a-short-string"},
                 {MarkKind::Bold, {13, 18}, {}},
                 {MarkKind::Link, {13, 18}, "x"},
                 {MarkKind::Link, {22, 29}, {}}}},
      {.name = "strikes",
       .text = "struck out and struck again",
       .marks = {{MarkKind::Strike, {0, 10}, {}}, {MarkKind::Bold, {7, 14}, {}}, {MarkKind::Strike, {15, 27}, {}}}},
      {.name = "pills",
       .text = "ask Ann and Bob about it",
       .marks = {{MarkKind::Pill, {4, 7}, "user:ann"},
                 {MarkKind::Bold, {8, 11}, {}},
                 {MarkKind::Pill, {12, 15}, "user:bob"},
                 {MarkKind::Code, {22, 24}, {}}}},
      {.name = "blocks",
       .text = "a bullet item\nint main() {}\n> quoted words\nafter",
       .marks = {{MarkKind::Bold, {2, 8}, {}}, {MarkKind::Italic, {10, 20}, {}}, {MarkKind::Link, {31, 37}, "q"}},
       .line_kinds = {line_entry(BlockKind::Bullet), line_entry(BlockKind::Code), line_entry(BlockKind::Quote), 0}},
      {.name = "soft breaks",
       .text = "item one\ngoes on\nitem two",
       .marks = {{MarkKind::Bold, {5, 12}, {}}},
       .line_kinds = {line_entry(BlockKind::Bullet), line_entry(BlockKind::Bullet), line_entry(BlockKind::Bullet)},
       .soft_breaks = {1}},
      {.name = "secure", .text = "hidden words", .marks = {{MarkKind::Bold, {0, 6}, {}}}, .secure = true},
      {.name = "pre-edit over marks",
       .text = two_lines,
       .marks = {{MarkKind::Bold, {0, 10}, {}}, {MarkKind::Link, {6, 20}, "t"}, {MarkKind::Strike, {17, 23}, {}}},
       .line_kinds = {0, line_entry(BlockKind::Code)},
       .composition = Composition{.text = "IME", .cursor = std::nullopt},
       .anchor = 8,
       .caret = 18,
       .pending = std::vector<PendingMark>{{MarkKind::Bold, {}}, {MarkKind::Italic, {}}}},
      {.name = "unsynced lines and an empty mark",
       .text = two_lines + "\n" + "third",
       .marks = {{MarkKind::Bold, {3, 3}, {}}, {MarkKind::Italic, {0, 5}, {}}},
       .line_kinds = {line_entry(BlockKind::Code)},
       .synced = false},
  };
}

TEST(StyledRuns, EveryMarkGivesItsOwnRunsInOrder) {
  const TextStyle style{.weight = 400};
  FieldPaint paint;
  paint.code_text = Color{0.9f, 0.8f, 0.1f, 1};
  for (const RunsCase& c : runs_cases()) {
    for (const auto& [edit, apply] : kRunEdits) {
      SCOPED_TRACE(std::string(c.name) + ", " + edit);
      EditState s = runs_state(c);
      if (c.synced) apply(s);
      const StyledRuns got = s.styled_runs(style, paint);
      const StyledRuns want = joined_runs(s, style, paint);
      EXPECT_EQ(got.spans, want.spans);
      EXPECT_EQ(link_records(got.links), link_records(want.links));
      EXPECT_EQ(got.edit_ranges, want.edit_ranges);
      EXPECT_EQ(got.line_kinds, want.line_kinds);
      EXPECT_EQ(s.mark_runs(), joined_mark_runs(s));
      EditState lines_only = s;
      lines_only.marks.clear();
      lines_only.pending_marks.reset();
      EXPECT_EQ(lines_only.styled_runs(style, paint).spans,
                code_line_spans(s.display_text().text, got.line_kinds, paint));
      if (c.secure) {
        EXPECT_TRUE(got.spans.empty() && got.links.empty() && got.line_kinds.empty());
      }
    }
  }
}

TEST(StyledRuns, TheElementCarriesTheStatesRunsAndPills) {
  const TextStyle style{.weight = 400};
  for (const RunsCase& c : runs_cases()) {
    if (c.composition || !c.synced) continue;  // the element's copy is synced and shows the pre-edit
    for (const auto& [edit, apply] : kRunEdits) {
      SCOPED_TRACE(std::string(c.name) + ", " + edit);
      EditState s = runs_state(c);
      apply(s);
      const El input = El::text_input(s, style);
      const TextBody& body = *input.text_body();
      const StyledRuns runs = s.styled_runs(style, body.field_paint);
      EXPECT_EQ(link_records(body.links), link_records(runs.links));
      EXPECT_EQ(body.edit_ranges, runs.edit_ranges);
      EXPECT_EQ(body.decoration_runs, s.mark_runs());
      std::vector<TextRange> want_pills, got_pills;
      for (const Mark& m : s.marks) {
        if (m.kind == MarkKind::Pill) want_pills.push_back(m.range);
      }
      for (const TextPill& p : body.pills) {
        got_pills.push_back({p.start, p.end});
        EXPECT_FALSE(p.icon || p.picture || p.color);
      }
      EXPECT_EQ(got_pills, want_pills);
    }
  }
}

// Every field of a link record, for comparing records whole.
using LinkFields = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>, std::optional<Color>,
                              std::optional<Color>, std::optional<Color>, std::optional<std::pair<Color, float>>,
                              std::optional<Color>, bool, bool, std::uint64_t, TextRange>;
std::vector<LinkFields> link_fields(const std::vector<TextLink>& links) {
  std::vector<LinkFields> out;
  for (const TextLink& l : links) {
    const LinkDetails& d = *l.details;
    out.emplace_back(l.target, d.title, d.tooltip, l.color, d.hover.text_color, d.hover.background, d.hover.border,
                     d.hover.underline, d.press.has_value(), d.focus.has_value(), l.hit, l.range);
  }
  return out;
}

// A field's link records written over a kept list of records that carry every field (as
// a released text of styled links does) read as records made fresh: blank but for the
// target and range, none left over, none missing, whether the kept list is longer or
// shorter than the field's and whether a link has a target or not.
TEST(StyledRuns, LinksWrittenOverKeptRecordsReadAsFreshOnes) {
  const auto state = [](std::size_t links) {
    std::string text;
    EditState s;
    for (std::size_t i = 0; i < links; ++i) {
      const auto at = static_cast<std::uint32_t>(text.size());
      text += "a link here, ";
      std::optional<std::string> target;
      if (i % 3 != 0) target = "https://example.org/a/long/enough/target/" + std::to_string(i);
      s.marks.push_back({MarkKind::Link, {at + 2, at + 6}, target});
    }
    s.text = text;
    s.line_kinds = {0};
    s.rich = true;
    s.after_edit();
    return s;
  };
  const auto park_styled_links = [](std::size_t count) {
    TextBody released;
    for (std::size_t i = 0; i < count; ++i) {
      TextLink& l = released.links.emplace_back();
      l.target = "https://elsewhere.example.net/" + std::to_string(i);
      l.color = Color{1, 0, 0, 1};
      LinkDetails& d = l.details.mut();
      d.title = "title";
      d.tooltip = "a tooltip long enough to sit on the heap";
      d.hover = LinkStyle{.text_color = Color{0, 1, 0, 1},
                          .background = Color{0, 0, 1, 1},
                          .border = std::pair{Color{1, 1, 0, 1}, 2.0f},
                          .underline = Color{0, 1, 1, 1}};
      d.press = d.hover;
      d.focus = d.hover;
      l.hit = 7 + i;
      l.range = {1, 2};
    }
  };
  const TextStyle style{.weight = 400};
  const FieldPaint paint;
  for (const std::size_t kept : {std::size_t{300}, std::size_t{500}}) {
    for (const std::size_t links : {std::size_t{280}, std::size_t{400}}) {
      SCOPED_TRACE(std::to_string(links) + " links over " + std::to_string(kept) + " kept records");
      const EditState s = state(links);
      SpareList<TextLink>::drop();
      const StyledRuns fresh = s.styled_runs(style, paint);
      SpareList<TextLink>::drop();
      park_styled_links(kept);
      ASSERT_GE(SpareList<TextLink>::kept_capacity(), kept) << "the released records are kept";
      const StyledRuns over = s.styled_runs(style, paint);
      EXPECT_EQ(SpareList<TextLink>::kept_capacity(), 0u) << "the runs took the kept records";
      ASSERT_EQ(fresh.links.size(), links);
      EXPECT_EQ(link_fields(over.links), link_fields(fresh.links));
      TextLink blank;
      blank.range = {2, 6};
      EXPECT_EQ(link_fields({blank}), link_fields({over.links[0]})) << "a link without a target is blank";
    }
  }
}

// A field's spans written over a kept list of spans that carry every field (as a released
// text's spans do) are the spans made fresh, for every state of the table, whether the
// kept list is longer or shorter than the field's.
TEST(StyledRuns, SpansWrittenOverKeptRecordsReadAsFreshOnes) {
  const auto park_styled_spans = [](std::size_t count) {
    TextBody released;
    for (std::size_t i = 0; i < count; ++i) {
      TextSpan& s = released.spans.emplace_back();
      s.weight = 700;
      s.size = 30;
      s.color = Color{1, 0, 0, 1};
      s.background = Color{0, 1, 0, 1};
      s.underline = Color{0, 0, 1, 1};
      s.start = static_cast<std::uint32_t>(i);
      s.end = static_cast<std::uint32_t>(i + 1);
      s.background_padding = 3;
      s.code = true;
      s.italic = true;
      s.anchor = "an anchor name long enough to sit on the heap " + std::to_string(i);
    }
  };
  const TextStyle style{.weight = 400};
  const FieldPaint paint;
  // A state of many spans, beside the table's few: more spans than a short kept list holds.
  RunsCase many{.name = "many marks"};
  for (std::uint32_t i = 0; i < 400; ++i) {
    const auto at = static_cast<std::uint32_t>(many.text.size());
    many.text += "bold and slanted ";
    many.marks.push_back({MarkKind::Bold, {at, at + 4}, {}});
    many.marks.push_back({MarkKind::Italic, {at + 9, at + 16}, {}});
  }
  std::vector<RunsCase> cases = runs_cases();
  cases.push_back(many);
  for (const RunsCase& c : cases) {
    for (const std::size_t kept : {std::size_t{300}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(c.name) + " over " + std::to_string(kept) + " kept spans");
      const EditState s = runs_state(c);
      SpareList<TextSpan>::drop();
      const StyledRuns fresh = s.styled_runs(style, paint);
      SpareList<TextSpan>::drop();
      park_styled_spans(kept);
      ASSERT_GE(SpareList<TextSpan>::kept_capacity(), kept) << "the released spans are kept";
      const StyledRuns over = s.styled_runs(style, paint);
      if (!c.secure) {
        EXPECT_EQ(SpareList<TextSpan>::kept_capacity(), 0u) << "the runs took the kept spans";
      }
      EXPECT_EQ(over.spans, fresh.spans);
    }
  }
  SpareList<TextSpan>::drop();
}

// Mark runs add coloured spans only when they have a colour, their own or the mark
// paint's: the colour shows over every run, and without one the spans are the marks'.
TEST(StyledRuns, DecorationColoursShowOverTheirRuns) {
  EditState s = EditState::from_text("bold then a link and more");
  s.marks = {{MarkKind::Bold, {0, 4}, {}}, {MarkKind::Link, {12, 16}, "l"}, {MarkKind::Strike, {21, 25}, {}}};
  El input = El::text_input(s, TextStyle{});
  const std::vector<TextSpan> uncoloured = input.text_body()->spans;
  EXPECT_EQ(uncoloured, normalize_spans(s.styled_runs(TextStyle{}, FieldPaint{}).spans));

  const Color paint{0.2f, 0.7f, 0.3f, 1};
  const Color own{0.9f, 0.1f, 0.1f, 1};
  struct Colouring {
    const char* name;
    std::optional<Color> mark_paint, first_run;
    std::vector<std::optional<Color>> shown;  // per decoration run
  };
  const Colouring colourings[] = {
      {"mark paint", paint, std::nullopt, {paint, paint, paint}},
      {"a run's own", std::nullopt, own, {own, std::nullopt, std::nullopt}},
      {"own over paint", paint, own, {own, paint, paint}},
  };
  for (const Colouring& k : colourings) {
    SCOPED_TRACE(k.name);
    El e = El::text_input(s, TextStyle{});
    TextBody& body = e.text_mut();
    if (k.mark_paint) body.mark_paint = MarkPaint{.color = k.mark_paint};
    if (k.first_run) body.decoration_runs[0].color = k.first_run;
    e.sync_edit_display();
    const TextBody& shown = *e.text_body();
    ASSERT_EQ(shown.decoration_runs.size(), k.shown.size());
    for (std::size_t i = 0; i < k.shown.size(); ++i) {
      const TextRange r = shown.decoration_runs[i].range;
      for (const TextSpan& span : shown.spans) {
        if (span.end <= r.start || span.start >= r.end) continue;
        if (k.shown[i]) {
          EXPECT_EQ(span.color, k.shown[i]) << i;
        } else {
          EXPECT_NE(span.color, own) << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelp::el
