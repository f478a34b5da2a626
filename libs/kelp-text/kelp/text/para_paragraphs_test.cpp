// A text of several paragraphs is shaped a paragraph at a time, and an edited text copies
// the paragraphs an earlier layout shaped: either way its layout is the one a build of
// the whole text gives.
#include "kelp/text/para_paragraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/text/layout.h"
#include "kelp/text/layout_basis.h"
#include "kelp/text/testing/same_layout.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

using testing::expect_same_lines;
using testing::expect_same_pieces;
using testing::expect_same_shaping;

// The first line, top and sizes the line breaker left are what summing the lines again gives.
void expect_lines_summed(const ParaLayout& l) {
  ParaLayout summed = l;
  finish_lines(summed);
  ASSERT_EQ(l.segments().size(), summed.segments().size());
  for (std::size_t i = 0; i < l.segments().size(); ++i) {
    EXPECT_EQ(l.segments()[i].line, summed.segments()[i].line) << "segment " << i;
    EXPECT_EQ(l.segments()[i].y, summed.segments()[i].y) << "segment " << i;
  }
  EXPECT_EQ(l.width, summed.width);
  EXPECT_EQ(l.full_width, summed.full_width);
  EXPECT_EQ(l.height, summed.height);
}

class Paragraphs : public kelp::text::testing::SharedTextCx<Paragraphs> {
 protected:
};

struct ParagraphText {
  const char* name;
  std::string text;
};

// Paragraphs whose shaping leans on the one before: a script carried into leading digits,
// digits before any script, right-to-left paragraphs, CR LF, emoji and an empty last line.
const ParagraphText paragraph_texts[] = {
    {"latin", "alpha beta\ngamma, delta\n\nepsilon"},
    {"inherited script", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n123 abc\n456"},
    {"digits before any script", "123\n\n456 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\nabc"},
    {"right to left", "abc \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 x\ny"},
    {"crlf and emoji", "one\r\ntwo \xF0\x9F\x98\x80\r\n\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD three\n"},
};

// The text with a bold range across two paragraphs, a second brush, a box and a larger
// size given after the ranges that follow it in the text, built whole or, given `reuse`,
// a paragraph at a time.
ParaLayout build(TextCx& cx, const std::string& text, ParaReuse* reuse) {
  ParaBuilder b(text, 1.0f);
  b.push_default(prop::FontStack{std::make_shared<const Stack>(base_stack(cx, FamilyKind{}, ""))});
  b.push_default(prop::Size{16});
  b.push_default(prop::BreakAnywhere{true});
  const auto n = static_cast<std::uint32_t>(text.size());
  b.push(prop::Brush{1}, 2, n / 2 + 1);
  b.push(prop::Weight{700}, 2, n / 2 + 1);
  b.push(prop::Brush{2}, n / 2 + 1, n);
  b.push_inline_box({.object = 0, .edge = BoxEdge::leading, .index = 1, .width = 9});
  b.push_inline_box({.object = 0, .edge = BoxEdge::trailing, .index = n / 2, .width = 4});
  b.push(prop::Size{20}, 0, 3);
  b.set_last_resort(cx.emoji_family, cx.symbol_emoji_families);
  return b.build(cx.collection, reuse);
}

TEST_F(Paragraphs, ShapingByParagraphEqualsShapingTheWholeText) {
  for (const ParagraphText& c : paragraph_texts) {
    SCOPED_TRACE(c.name);
    ParaReuse reuse;
    const ParaLayout whole = build(*cx_, c.text, nullptr);
    const ParaLayout parts = build(*cx_, c.text, &reuse);
    EXPECT_TRUE(whole.pieces.empty());
    EXPECT_FALSE(parts.pieces.empty());
    expect_same_shaping(parts, whole);
  }
}

// Through text layout: the edited text, laid out after the text it replaces, copies every
// paragraph but the edited one and still equals its layout in a context holding nothing.
TEST_F(Paragraphs, AnEditShapesOnlyTheEditedParagraph) {
  struct Edit {
    const char* name;
    std::size_t at;
    std::string insert;
    bool new_span;         // a span added in the first paragraph renumbers every later one
    std::uint32_t shaped;  // paragraphs shaped for the edited text
  };
  std::string text;
  for (int i = 0; i < 12; ++i) text += "paragraph " + std::to_string(i) + " with a few words that wrap\n";
  text += "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D the end";
  const auto third = text.find("paragraph 3");
  const Edit edits[] = {
      {"a letter", third + 4, "x", false, 1},
      {"a line break", third + 4, "\n", false, 2},
      {"words and a span in the first paragraph", 5, "more ", true, 1},
  };
  TextStyle style;
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    std::string edited = text;
    edited.insert(e.at, e.insert);
    const auto shift = static_cast<std::uint32_t>(e.insert.size());
    const auto spans_for = [&](std::uint32_t s, bool added) {
      std::vector<TextSpan> spans(2);
      spans[0].weight = 700;
      spans[0].start = 0;
      spans[0].end = 4;
      spans[1].italic = true;
      spans[1].start = 200 + s;
      spans[1].end = 260 + s;
      if (added) {
        TextSpan underlined;
        underlined.underline = Color{0, 0, 1, 1};
        underlined.weight = 600;
        underlined.start = 6;
        underlined.end = 9;
        spans.insert(spans.begin() + 1, underlined);
      }
      return spans;
    };
    const auto objects_for = [&](std::uint32_t s) {
      return std::vector<InlineObject>{{.start = 120 + s, .end = 125 + s}};
    };
    const std::vector<BlockKind> blocks = {{1, 0}, {0, 0}, {3, 0}};
    const auto request = [&](const std::string& t, const std::vector<TextSpan>& spans,
                             const std::vector<InlineObject>& objects) {
      LayoutRequest r;
      r.text = t;
      r.spans = spans;
      r.inline_objects = objects;
      r.blocks = blocks;
      r.style = &style;
      r.wrap = 1;
      r.max_width = 160;
      r.edit_flag = 1;
      return r;
    };
    clear_caches(*cx_);
    const auto before_spans = spans_for(0, false), after_spans = spans_for(shift, e.new_span);
    const auto before_objects = objects_for(0), after_objects = objects_for(shift);
    layout(*cx_, request(text, before_spans, before_objects));
    const std::uint32_t shaped_before = cx_->para_reuse.shaped;
    const base::Rc<TextLayout> reused = layout(*cx_, request(edited, after_spans, after_objects));
    EXPECT_EQ(cx_->para_reuse.shaped - shaped_before, e.shaped);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = layout(*cx_, request(edited, after_spans, after_objects));
    expect_same_shaping(*reused, *fresh);
    expect_same_lines(*reused, *fresh);
  }
}

// A series of edits, each laid out from the layout before it (sharing the paragraphs
// it keeps) and from nothing: every line, cluster and run of the two is the same.
TEST_F(Paragraphs, EditsLaidOutFromTheLayoutBeforeEqualLayoutsFromNothing) {
  struct Step {
    const char* name;
    std::function<void(std::string&)> edit;  // none: the text stays
    float width;
    LineAlign alignment;
    bool bold_beta;            // a bold span on the word "beta"
    bool rewrap;               // the text's last layout broken again at the width, not built
    std::uint32_t max_shaped;  // paragraphs shaped anew at most
  };
  const auto insert = [](std::string what, std::string before) {
    return [what, before](std::string& t) { t.insert(t.find(before), what); };
  };
  const auto erase = [](std::string what) { return [what](std::string& t) { t.erase(t.find(what), what.size()); }; };
  const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
  const std::string arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  std::string text =
      "first paragraph with the pill and a few words that wrap\n"
      "second one, alpha beta gamma delta epsilon\n" +
      hebrew + " " + hebrew +
      " with some latin after it\n"
      "fourth: mark this word, then more words to wrap twice over\n" +
      arabic + " " + arabic + " " + arabic +
      "\n"
      "the last one";
  const Step steps[] = {
      {"a letter inside a paragraph", insert("x", "gamma"), 160, LineAlign::Start, false, false, 1},
      {"a letter deleted inside", erase("x"), 160, LineAlign::Start, false, false, 1},
      {"a letter in the first paragraph", insert("A ", "first"), 160, LineAlign::Start, false, false, 1},
      {"at a paragraph's start", insert("Now ", "second"), 160, LineAlign::Start, false, false, 1},
      {"at a paragraph's end", insert(" end", "\nfourth"), 160, LineAlign::Start, false, false, 2},
      {"a paragraph split", insert("\n", "this word"), 160, LineAlign::Start, false, false, 2},
      {"paragraphs merged", erase("\nthis word"), 160, LineAlign::Start, false, false, 2},
      {"a wider field", nullptr, 240, LineAlign::Start, false, false, 0},
      {"broken again narrower", nullptr, 120, LineAlign::Start, false, true, 0},
      {"centred", nullptr, 120, LineAlign::Centre, false, false, 0},
      {"justified", nullptr, 120, LineAlign::Justify, false, false, 0},
      {"a bold word", nullptr, 160, LineAlign::Start, true, false, 1},
      {"right-to-left words in a left-to-right paragraph", insert(hebrew + " ", "alpha"), 160, LineAlign::Start, true,
       false, 1},
      {"latin in a right-to-left paragraph", insert("abc ", arabic + " " + arabic + "\n"), 160, LineAlign::Start, true,
       false, 1},
      {"a paragraph removed", erase("second one, "), 160, LineAlign::End, true, false, 1},
      {"a final line break", [](std::string& t) { t += "\n"; }, 160, LineAlign::Start, true, false, 2},
      {"typing on the empty last line", [](std::string& t) { t += "z"; }, 160, LineAlign::Start, true, false, 1},
  };
  TextStyle style;
  const std::vector<BlockKind> blocks = {{1, 0}, {0, 0}, {3, 0}, {2, 1}, {0, 0}, {4, 0}};
  // Spans and a pill found by the words they cover, so that they follow the edits.
  const auto spans_for = [](const std::string& t, bool bold_beta) {
    std::vector<TextSpan> spans;
    const auto add = [&](const std::string& word, auto set) {
      const std::size_t at = t.find(word);
      if (at == std::string::npos) return;
      TextSpan span;
      set(span);
      span.start = static_cast<std::uint32_t>(at);
      span.end = static_cast<std::uint32_t>(at + word.size());
      spans.push_back(span);
    };
    add("first", [](TextSpan& s) { s.weight = 700; });
    if (bold_beta) add("beta", [](TextSpan& s) { s.weight = 700; });
    add("mark", [](TextSpan& s) { s.italic = true; });
    add("latin", [](TextSpan& s) { s.size = 18; });
    return spans;
  };
  const auto objects_for = [](const std::string& t) {
    const auto at = static_cast<std::uint32_t>(t.find("pill"));
    return std::vector<InlineObject>{{.start = at, .end = at + 4}};
  };
  const auto lay = [&](const std::string& t, const Step& step) {
    const std::vector<TextSpan> spans = spans_for(t, step.bold_beta);
    const std::vector<InlineObject> objects = objects_for(t);
    LayoutRequest r;
    r.text = t;
    r.spans = spans;
    r.inline_objects = objects;
    r.blocks = blocks;
    r.style = &style;
    r.wrap = 1;
    r.max_width = step.width;
    r.alignment = step.alignment;
    r.edit_flag = 1;
    return layout(*cx_, r);
  };
  clear_caches(*cx_);
  base::Rc<TextLayout> before = lay(text, steps[0]);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.edit) step.edit(text);
    base::Rc<TextLayout> edited, fresh;
    const std::uint32_t shaped = cx_->para_reuse.shaped;
    if (step.rewrap) {
      // The layout before is the text's latest: it is broken again at the new width.
      const std::uint32_t rewraps = cx_->rewraps;
      edited = lay(text, step);
      EXPECT_EQ(cx_->rewraps, rewraps + 1);
      EXPECT_EQ(cx_->para_reuse.shaped, shaped);
      clear_caches(*cx_);
      fresh = lay(text, step);
    } else {
      clear_caches(*cx_);
      fresh = lay(text, step);
      // Only the layout before holds shaped paragraphs.
      clear_caches(*cx_);
      cx_->para_reuse.record(before);
      const std::uint32_t from = cx_->para_reuse.shaped;
      edited = lay(text, step);
      EXPECT_LE(cx_->para_reuse.shaped - from, step.max_shaped);
    }
    EXPECT_FALSE(edited.same_record(fresh));
    expect_same_shaping(*edited, *fresh);
    expect_same_lines(*edited, *fresh);
    before = edited;
  }
}

// An ASCII text edited step by step: each layout is built from the one before it, keeping
// the paragraphs the edit left alone and visiting only the spans and pills of the others,
// and equals, field by field, the layout of the same text and spans in a context holding
// nothing. Steps that bring a tab or a byte past ASCII are built whole.
TEST_F(Paragraphs, AnEditedAsciiTextKeepsTheParagraphsTheEditLeaves) {
  // A span over the bytes from the start of `from` to the end of `to` (both words of the
  // text), or over fixed bytes, styled by `set`; a pill over a word.
  struct Rule {
    std::string from, to;
    std::function<void(TextSpan&)> set;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> bytes;
  };
  const auto bold = [](TextSpan& s) { s.weight = 700; };
  const auto italic = [](TextSpan& s) { s.italic = true; };
  const auto larger = [](TextSpan& s) { s.size = 18; };
  const auto code = [](TextSpan& s) { s.code = true; };
  const auto coloured = [](TextSpan& s) { s.color = Color{1, 0, 0, 1}; };
  struct Step {
    const char* name;
    std::function<void(std::string&)> edit;  // none: the text stays
    std::vector<Rule> rules;
    std::vector<std::string> pills;      // words holding a pill
    bool kept;                           // built from the layout before
    std::uint32_t max_shaped;            // paragraphs shaped anew at most
    std::vector<BlockKind> blocks = {};  // none: the usual ones
    float width = 160;
  };
  const auto insert = [](std::string what, std::string before) {
    return [what, before](std::string& t) { t.insert(t.find(before), what); };
  };
  const auto erase = [](std::string what) { return [what](std::string& t) { t.erase(t.find(what), what.size()); }; };
  std::string text =
      "first paragraph with the pill and a few words that wrap\n"
      "second one, alpha beta gamma delta epsilon zeta\n"
      "third: a span from here\n"
      "over the break to there and on\n"
      "fifth with code in it and a wider word\n"
      "\n"
      "the last one";
  const std::vector<Rule> base_rules = {{"first", "first", bold},
                                        {"beta", "beta", coloured},
                                        {"here", "there", bold},
                                        {"code", "code", code},
                                        {"wider", "wider", larger}};
  const auto with = [&](std::vector<Rule> more) {
    std::vector<Rule> rules = base_rules;
    rules.insert(rules.end(), more.begin(), more.end());
    return rules;
  };
  const auto without = [&](const std::string& from) {
    std::vector<Rule> rules = base_rules;
    std::erase_if(rules, [&](const Rule& r) { return r.from == from; });
    return rules;
  };
  // Spans come in text order: one added in front renumbers every span after it.
  const auto with_first = [&](Rule first) {
    std::vector<Rule> rules = base_rules;
    rules.insert(rules.begin(), std::move(first));
    return rules;
  };
  // The span across the break of the third and fourth paragraphs cut in two at the break.
  std::vector<Rule> split = without("here");
  split.push_back({"here", "here", bold});
  split.push_back({"over", "there", bold});
  const std::vector<std::string> pill = {"pill"}, pills = {"pill", "alpha"};
  const Step steps[] = {
      {"a letter inside a paragraph", insert("x", "gamma"), base_rules, pill, true, 1},
      {"a letter deleted inside", erase("x"), base_rules, pill, true, 1},
      {"a letter in the first paragraph", insert("A ", "first"), base_rules, pill, true, 1},
      {"a letter in the last paragraph", [](std::string& t) { t += "!"; }, base_rules, pill, true, 1},
      {"a word made bold", nullptr, with({{"delta", "delta", bold}}), pill, true, 1},
      {"a bold word made italic", nullptr, with({{"delta", "delta", italic}}), pill, true, 1},
      {"a span's colour only removed", nullptr, without("beta"), pill, true, 1},
      // The coloured span comes back too.
      {"a span split at a paragraph break", nullptr, split, pill, true, 3},
      {"the two spans merged again", nullptr, base_rules, pill, true, 2},
      {"a span ending at a paragraph's start", nullptr, with({{"zeta", "zeta\nthird:", italic}}), pill, true, 2},
      // Each of these also drops the span the step before added.
      {"a span starting at a paragraph's start", nullptr, with({{"third:", "a", italic}}), pill, true, 2},
      {"a paragraph split inside a span", insert("\n", "break"), base_rules, pill, true, 3},
      {"the paragraphs merged again", erase("\nbreak"), base_rules, pill, true, 2},
      {"a span added in front of every span", nullptr, with_first({"paragraph", "paragraph", italic}), pill, true, 1},
      {"a letter typed after it", insert("v", "delta"), with_first({"paragraph", "paragraph", italic}), pill, true, 1},
      {"the span in front removed", nullptr, base_rules, pill, true, 1},
      {"a pill added", nullptr, base_rules, {"pill", "alpha"}, true, 1},
      // A span given by bytes stays on them while the text before it grows: what it covers changes.
      {"a span over fixed bytes", nullptr, with_first({"", "", bold, std::pair{90u, 100u}}), pills, true, 1},
      {"text inserted before the fixed span", insert("zz ", "first"), with_first({"", "", bold, std::pair{90u, 100u}}),
       pills, true, 2},
      {"the fixed span removed", erase("zz "), base_rules, pills, true, 2},
      // The face of a paragraph's last grapheme reaches through the empty paragraph after it.
      {"the break before an empty paragraph made bold", nullptr, with({{"word\n", "word\n", bold}}), pills, true, 2},
      {"and plain again", nullptr, base_rules, pills, true, 2},
      // The paragraph after inherits the face of the last grapheme inside the span going on into it.
      {"italic up to a break a span crosses", nullptr, with({{"from", "here", italic}}), pills, true, 2},
      {"the italic removed", nullptr, base_rules, pills, true, 2},
      {"a pill removed and a letter before it", insert("y", "first"), base_rules, {"alpha"}, true, 2},
      {"a pill added in front of the other", nullptr, base_rules, {"pill", "alpha"}, true, 1},
      {"a letter typed after both", insert("u", "zeta"), base_rules, {"pill", "alpha"}, true, 1},
      {"the first pill removed", nullptr, base_rules, {"alpha"}, true, 1},
      {"text inserted before every span", insert("more words ", "paragraph"), base_rules, {"alpha"}, true, 1},
      {"the empty paragraph filled", insert("now full", "\nthe last"), base_rules, {"alpha"}, true, 2},
      {"a final line break", [](std::string& t) { t += "\n"; }, base_rules, {"alpha"}, true, 2},
      {"typing on the empty last line", [](std::string& t) { t += "z"; }, base_rules, {"alpha"}, true, 1},
      // The paragraphs an edit leaves keep their lines only while they are broken as before.
      {"a letter typed at a wider width", insert("k", "gamma"), base_rules, {"alpha"}, true, 1, {}, 230},
      {"and one at the first width", insert("k", "gamma"), base_rules, {"alpha"}, true, 1},
      {"a quote made a list item and a letter typed",
       insert("j", "zeta"),
       base_rules,
       {"alpha"},
       true,
       1,
       {{1, 0}, {0, 0}, {2, 3}, {2, 1}, {4, 0}, {0, 0}, {1, 1}}},
      {"a line feed typed: the blocks after move down one",
       insert("\n", "zeta"),
       base_rules,
       {"alpha"},
       true,
       2,
       {{1, 0}, {0, 0}, {0, 0}, {2, 3}, {2, 1}, {4, 0}, {0, 0}, {1, 1}}},
      {"words typed: the paragraph wraps onto more lines",
       insert(" and many more words to wrap", "zeta"),
       base_rules,
       {"alpha"},
       true,
       1,
       {{1, 0}, {0, 0}, {0, 0}, {2, 3}, {2, 1}, {4, 0}, {0, 0}, {1, 1}}},
      {"the line feed deleted with the blocks", erase("\n and"), base_rules, {"alpha"}, true, 2},
      {"a tab typed", insert("\t", "delta"), base_rules, {"alpha"}, false, 1},
      {"after the tab", insert("q", "alpha"), base_rules, {"alpha"}, false, 1},
      {"the tab removed", erase("\t"), base_rules, {"alpha"}, false, 1},
      {"again from a text without tabs", insert("w", "alpha"), base_rules, {"alpha"}, true, 1},
      // Every paragraph's key holds whether the whole text is ASCII.
      {"a letter past ASCII", insert("\xC3\xA9", "gamma"), base_rules, {"alpha"}, false, 9},
  };
  TextStyle style;
  const std::vector<BlockKind> blocks = {{1, 0}, {0, 0}, {3, 0}, {2, 1}, {4, 0}, {0, 0}, {1, 1}};
  const auto spans_for = [](const std::string& t, const std::vector<Rule>& rules) {
    std::vector<TextSpan> spans;
    for (const Rule& r : rules) {
      if (r.bytes) {
        TextSpan span;
        r.set(span);
        span.start = r.bytes->first;
        span.end = r.bytes->second;
        spans.push_back(span);
        continue;
      }
      const std::size_t at = t.find(r.from);
      const std::size_t to = t.find(r.to, at == std::string::npos ? 0 : at);
      if (at == std::string::npos || to == std::string::npos) continue;
      TextSpan span;
      r.set(span);
      span.start = static_cast<std::uint32_t>(at);
      span.end = static_cast<std::uint32_t>(to + r.to.size());
      spans.push_back(span);
    }
    return spans;
  };
  const auto lay = [&](const std::string& t, const Step& step) {
    const std::vector<TextSpan> spans = spans_for(t, step.rules);
    std::vector<InlineObject> objects;
    for (const std::string& word : step.pills) {
      const auto at = static_cast<std::uint32_t>(t.find(word));
      objects.push_back({.start = at, .end = at + static_cast<std::uint32_t>(word.size())});
    }
    LayoutRequest r;
    r.text = t;
    r.spans = spans;
    r.inline_objects = objects;
    r.blocks = step.blocks.empty() ? blocks : step.blocks;
    r.style = &style;
    r.wrap = 1;
    r.max_width = step.width;
    r.edit_flag = 1;
    return layout(*cx_, r);
  };
  clear_caches(*cx_);
  base::Rc<TextLayout> before = lay(text, steps[0]);
  ASSERT_TRUE(before->basis);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.edit) step.edit(text);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = lay(text, step);
    // Only the layout before holds shaped paragraphs.
    clear_caches(*cx_);
    cx_->para_reuse.record(before);
    const std::uint32_t shaped = cx_->para_reuse.shaped, edited = cx_->edited_layouts;
    const base::Rc<TextLayout> after = lay(text, step);
    EXPECT_EQ(cx_->edited_layouts - edited, step.kept ? 1u : 0u);
    EXPECT_LE(cx_->para_reuse.shaped - shaped, step.max_shaped);
    EXPECT_FALSE(after.same_record(fresh));
    expect_same_shaping(*after, *fresh);
    expect_same_lines(*after, *fresh);
    expect_same_pieces(*after, *fresh);
    expect_lines_summed(*after);
    before = after;
  }
}

// The thread's monospace setting changes the stack of code spans: an edited text is then
// built whole, its code in the new family, as in a context holding nothing.
TEST_F(Paragraphs, AFontSettingChangeBuildsTheNextEditWhole) {
  TextStyle style;
  std::string text = "some code here\nand a second paragraph\nthird";
  std::vector<TextSpan> spans(1);
  spans[0].code = true;
  spans[0].start = 5;
  spans[0].end = 9;
  const auto lay = [&] {
    LayoutRequest r;
    r.text = text;
    r.spans = spans;
    r.style = &style;
    return layout(*cx_, r);
  };
  // Both families known before the change, so that no family is added by it.
  set_thread_font_setting("", "DejaVu Serif");
  sync_thread_generation(*cx_);
  lay();
  set_thread_font_setting("", "");
  sync_thread_generation(*cx_);
  clear_caches(*cx_);
  const base::Rc<TextLayout> before = lay();
  ASSERT_TRUE(before->basis);
  for (const char* mono : {"DejaVu Serif", ""}) {
    SCOPED_TRACE(mono);
    set_thread_font_setting("", mono);
    sync_thread_generation(*cx_);
    text.insert(text.find("second"), "x");
    const std::uint32_t edited = cx_->edited_layouts;
    const base::Rc<TextLayout> after = lay();
    EXPECT_EQ(cx_->edited_layouts, edited);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = lay();
    expect_same_shaping(*after, *fresh);
    expect_same_pieces(*after, *fresh);
    EXPECT_EQ(after->run(1).font.face->family() == "DejaVu Serif", *mono != 0);
  }
}

// A change of the text's style (which its spans are resolved with) builds the edited text
// whole: it equals the layout of the text in a context holding nothing.
TEST_F(Paragraphs, AStyleChangeBuildsTheNextEditWhole) {
  struct Change {
    const char* name;
    std::function<void(TextStyle&)> set;
  };
  const Change changes[] = {
      {"letter spacing", [](TextStyle& s) { s.letter_spacing = 0.5f; }},
      {"line height", [](TextStyle& s) { s.line_height = 1.6f; }},
      {"fixed optical size",
       [](TextStyle& s) {
         s.optical_size = {OpticalSizeMode::fixed, 20};
       }},
      {"no ligatures",
       [](TextStyle& s) {
         s.features = {{tag("liga"), 0}};
       }},
      {"italic", [](TextStyle& s) { s.italic = true; }},
      {"weight", [](TextStyle& s) { s.weight = 600; }},
      {"size", [](TextStyle& s) { s.font_size = 17; }},
  };
  std::vector<TextSpan> spans(2);
  spans[0].size = 20;
  spans[0].start = 0;
  spans[0].end = 4;
  spans[1].weight = 700;
  spans[1].start = 20;
  spans[1].end = 26;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    std::string text = "some words\nand a second paragraph\nthird";
    TextStyle style;
    const auto lay = [&] {
      LayoutRequest r;
      r.text = text;
      r.spans = spans;
      r.style = &style;
      r.wrap = 1;
      r.max_width = 120;
      return layout(*cx_, r);
    };
    clear_caches(*cx_);
    ASSERT_TRUE(lay()->basis);
    c.set(style);
    text.insert(text.find("third"), "x");
    const std::uint32_t edited = cx_->edited_layouts;
    const base::Rc<TextLayout> after = lay();
    EXPECT_EQ(cx_->edited_layouts, edited);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = lay();
    expect_same_shaping(*after, *fresh);
    expect_same_lines(*after, *fresh);
    expect_same_pieces(*after, *fresh);
  }
}

// The reuse record of an edited text records only its new paragraphs and finds the kept
// ones through the edits that moved them: after every edit (with the layouts before it
// released, and past the edits followed before a purge) it finds what a record of every
// layout whole finds, in the same shaped blocks, and nothing of the paragraphs replaced.
TEST_F(Paragraphs, TheReuseRecordOfEditsFindsWhatARecordOfEachLayoutWholeFinds) {
  struct Edit {
    const char* name;
    std::function<void(std::string&, int)> apply;  // given a number no paragraph holds yet
  };
  const auto at_paragraph = [](const std::string& t, int k) {
    std::size_t at = 0;
    for (int i = 0; i < k; ++i) at = t.find('\n', at) + 1;
    return at;
  };
  const Edit edits[] = {
      {"a letter in the middle", [&](std::string& t, int) { t.insert(at_paragraph(t, 5) + 3, "x"); }},
      {"a letter at the start", [](std::string& t, int) { t.insert(0, "s"); }},
      {"a letter at the end", [](std::string& t, int) { t += "e"; }},
      {"a line feed typed",
       [&](std::string& t, int n) { t.insert(at_paragraph(t, 3) + 4, "\nsplit " + std::to_string(n) + " "); }},
      {"a line feed deleted", [&](std::string& t, int) { t.erase(at_paragraph(t, 7) - 1, 1); }},
      {"text across paragraphs replaced",
       [&](std::string& t, int n) {
         const std::size_t from = at_paragraph(t, 9) + 2, to = at_paragraph(t, 11) + 2;
         t.replace(from, to - from, "joined " + std::to_string(n) + "\nand ");
       }},
  };
  std::string text;
  for (int i = 0; i < 24; ++i) text += "paragraph " + std::to_string(i) + " with a few words\n";
  text += "the last one";
  TextStyle style;
  const auto lay = [&](const std::string& t) {
    LayoutRequest r;
    r.text = t;
    r.style = &style;
    r.wrap = 1;
    r.max_width = 150;
    const base::Rc<TextLayout> out = layout(*cx_, r);
    // The layout's only holder is the caller: the one before goes when it is replaced.
    cx_->layouts.clear();
    cx_->latest_layouts.clear();
    return out;
  };
  struct Held {
    std::uint64_t key;
    std::string text;
  };
  const auto paragraphs = [](const TextLayout& l) {
    std::vector<Held> out;
    for (const ParaPiece& p : l.pieces) {
      out.push_back({p.key, l.text.substr(p.text_start, p.text_end - p.text_start)});
    }
    return out;
  };
  clear_caches(*cx_);
  base::Rc<TextLayout> held = lay(text);
  ParaReuse whole;
  whole.record(held);
  int number = 100;
  for (int round = 0; round < 4; ++round) {
    for (const Edit& e : edits) {
      SCOPED_TRACE(std::string(e.name) + " in round " + std::to_string(round));
      std::vector<Held> asked = paragraphs(*held);
      e.apply(text, ++number);
      const std::uint32_t edited = cx_->edited_layouts;
      held = lay(text);
      ASSERT_EQ(cx_->edited_layouts - edited, 1u);
      whole.record(held);
      const std::vector<Held> now = paragraphs(*held);
      asked.insert(asked.end(), now.begin(), now.end());
      for (const Held& p : asked) {
        const std::optional<ParaReuse::Source> lazy = cx_->para_reuse.find(p.key, p.text);
        const std::optional<ParaReuse::Source> slow = whole.find(p.key, p.text);
        ASSERT_EQ(lazy.has_value(), slow.has_value()) << p.text;
        if (!lazy) continue;
        EXPECT_EQ(lazy->layout->pieces[lazy->piece].key, p.key) << p.text;
        EXPECT_TRUE(
            lazy->layout->segments()[lazy->piece].shaped.same_record(slow->layout->segments()[slow->piece].shaped))
            << p.text;
      }
      // Every paragraph of the layout is found; the replaced ones, held by no living layout, are not.
      for (const Held& p : asked) {
        const bool kept = std::any_of(now.begin(), now.end(), [&](const Held& q) { return q.key == p.key; });
        EXPECT_EQ(cx_->para_reuse.find(p.key, p.text).has_value(), kept) << p.text;
      }
    }
  }
}

// The spans an edit reaches are looked for near the rebuilt paragraphs when the spans run
// in text order; whether they do or not, they are the ones a look at every span finds.
TEST_F(Paragraphs, TheSpansAnEditReachesAreThoseALookAtEverySpanFinds) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> edit;
    // Spans as [start, end) pairs before the edit; after it, the bytes from `at` on move
    // with the text.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    std::uint32_t at;  // where the edit starts
  };
  std::string base;
  for (int i = 0; i < 12; ++i) base += "paragraph " + std::to_string(10 + i) + " words\n";
  base += "last";
  // Each paragraph is 19 bytes, 232 in all; spans in text order, out of order, nested, empty,
  // past the end.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ordered = {
      {0, 9}, {19, 28}, {45, 57}, {57, 58}, {76, 80}, {95, 104}, {114, 120}, {133, 140}, {190, 195}, {228, 232}};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> reversed(ordered.rbegin(), ordered.rend());
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> nested = {{0, 200}, {20, 29}, {45, 60}, {100, 109}};
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> odd = {{5, 5},     {30, 30},   {95, 104},
                                                                    {109, 109}, {120, 400}, {300, 500}};
  const auto insert_at = [](std::uint32_t at, std::string what) {
    return [at, what](std::string& t) { t.insert(at, what); };
  };
  const auto erase_at = [](std::uint32_t at, std::uint32_t n) { return [at, n](std::string& t) { t.erase(at, n); }; };
  const Case cases[] = {
      {"a letter at the start", insert_at(0, "x"), ordered, 0},
      {"a letter in the middle", insert_at(105, "x"), ordered, 105},
      // A span ends where the rebuilt paragraph starts, another starts where it ends.
      {"a letter between two spans' paragraphs", insert_at(60, "x"), ordered, 60},
      {"a letter in a span's paragraph, after it", insert_at(112, "x"), ordered, 112},
      {"a letter at the end", insert_at(232, "x"), ordered, 232},
      {"a paragraph split", insert_at(104, "\n"), ordered, 104},
      {"two paragraphs joined", erase_at(113, 1), ordered, 113},
      {"text across paragraphs removed", erase_at(50, 45), ordered, 50},
      {"out of order", insert_at(105, "x"), reversed, 105},
      {"out of order, at the end", insert_at(232, "x"), reversed, 232},
      {"nested", insert_at(105, "x"), nested, 105},
      {"empty and past the end", insert_at(105, "x"), odd, 105},
      {"empty and past the end, split", insert_at(125, "\n"), odd, 125},
  };
  TextStyle style;
  // Paragraphs of lists, code and quotes, broken at their own widths.
  const std::vector<BlockKind> blocks = {{1, 0}, {0, 0}, {4, 0}, {3, 0}, {2, 1}, {0, 0}, {1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = base;
    const auto spans_of = [&](std::int64_t shift) {
      std::vector<TextSpan> spans;
      for (const auto& [s, e] : c.spans) {
        TextSpan span;
        span.weight = 700;
        span.start = s >= c.at ? static_cast<std::uint32_t>(s + shift) : s;
        span.end = e > c.at ? static_cast<std::uint32_t>(e + shift) : e;
        spans.push_back(span);
      }
      return spans;
    };
    const std::vector<TextSpan> old_spans = spans_of(0);
    clear_caches(*cx_);
    LayoutRequest r;
    r.text = text;
    r.spans = old_spans;
    r.style = &style;
    r.wrap = 1;
    r.max_width = 90;
    r.blocks = blocks;
    const base::Rc<TextLayout> before = layout(*cx_, r);
    ASSERT_TRUE(before->basis);
    c.edit(text);
    const std::vector<TextSpan> spans = spans_of(static_cast<std::int64_t>(text.size()) - base.size());
    const std::optional<TextEdit> edit = find_edit(before, text, span_shapes(spans), {});
    ASSERT_TRUE(edit);
    const ParagraphEdit& p = edit->paragraphs;
    const auto n = static_cast<std::uint32_t>(text.size());
    std::vector<std::uint32_t> every;
    for (std::uint32_t i = 0; i < spans.size(); ++i) {
      const std::uint32_t s = std::min(spans[i].start, n), e = std::min(spans[i].end, n);
      if (s < e && e >= p.from && (p.to_end || s < p.to)) every.push_back(i);
    }
    EXPECT_EQ(edit->spans, every);
    // And the layout built from it is the one built from nothing.
    r.text = text;
    r.spans = spans;
    const std::uint32_t edited = cx_->edited_layouts;
    const base::Rc<TextLayout> after = layout(*cx_, r);
    EXPECT_EQ(cx_->edited_layouts - edited, 1u);
    clear_caches(*cx_);
    const base::Rc<TextLayout> fresh = layout(*cx_, r);
    expect_same_shaping(*after, *fresh);
    expect_same_lines(*after, *fresh);
    expect_same_pieces(*after, *fresh);
    expect_lines_summed(*after);
    expect_lines_summed(*fresh);
  }
}

// A secret text is built whole: it neither reads the shaped paragraphs nor leaves any.
TEST_F(Paragraphs, SecretTextsLeaveNoParagraphs) {
  clear_caches(*cx_);
  TextStyle style;
  LayoutRequest r;
  r.text = "hunter2\nhunter3";
  r.style = &style;
  r.cacheable = false;
  const base::Rc<TextLayout> secret = layout(*cx_, r);
  EXPECT_TRUE(secret->pieces.empty());
  EXPECT_EQ(cx_->para_reuse.size(), 0u);
  r.cacheable = true;
  const base::Rc<TextLayout> open = layout(*cx_, r);
  EXPECT_EQ(open->pieces.size(), 2u);
  EXPECT_EQ(cx_->para_reuse.size(), 2u);
}

}  // namespace
}  // namespace kelp::text
