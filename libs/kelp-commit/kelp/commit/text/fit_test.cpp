// Fitting texts to their boxes: ellipsis at the end, middle and start, line limits,
// the fit cache, and secure texts that are never cached.
#include "kelp/commit/text/fit.h"

#include <gtest/gtest.h>

#include <string>

#include "kelp/commit/text/node_text.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::commit::text_layout {
namespace {

class Fit : public kelp::text::testing::SharedTextCx<Fit> {
 protected:
  // The text context is shared by the tests of this fixture, so its caches are emptied first: a
  // result left by one test must not answer a lookup in the next.
  void SetUp() override { text::clear_caches(*cx_); }

  // The single-line width in device pixels of `s` in the body's style, laid out on its own.
  static float width_of(const el::TextBody& body, std::string_view s, float scale = 1) {
    // The request points at the style held in `in`, so `in` has to live until the layout is made.
    // No wrap width is set, which gives the width of a single line.
    const BodyInputs in(body, scale);
    text::LayoutRequest r;
    r.text = s;
    r.style = &in.style();
    r.scale = scale;
    return text::layout(*cx_, r)->width;
  }
  // Rebuilds the shown string from the two cuts alone, so comparing it with the layout's text
  // checks that the cuts and the layout agree.
  static std::string shown(const el::TextBody& b, const FittedText& f) {
    return std::string(b.text.substr(0, f.cut_start)) + std::string(kEllipsis) + b.text.substr(f.cut_end);
  }
};

TEST_F(Fit, SingleLineKeepsTheMostClustersThatFitAtEachSide) {
  el::TextBody body("abcdefghijklmnopqrstuvwxyz");
  // The box is measured without an ellipsis, so a candidate has to give up some of these ten
  // letters to make room for it.
  const float box = width_of(body, "abcdefghij");
  for (CutSide side : {CutSide::End, CutSide::Middle, CutSide::Start}) {
    const FittedText f = layout_node_text(*cx_, BodyInputs(body, 1), side, box);
    const std::string s = shown(body, f);
    EXPECT_EQ(f.layout->text, s);
    EXPECT_LE(f.layout->width, box + 0.5f) << s;
    // Bytes can stand for clusters here because the text is plain ASCII letters. It has no spaces
    // either, so trimming does not change the counts.
    const std::uint32_t head = f.cut_start, tail = static_cast<std::uint32_t>(body.text.size()) - f.cut_end;
    switch (side) {
      case CutSide::End:
        EXPECT_EQ(tail, 0u) << s;
        break;
      case CutSide::Start:
        EXPECT_EQ(head, 0u) << s;
        break;
      case CutSide::Middle:
        EXPECT_TRUE(head == tail || head == tail + 1) << s;
        break;
    }
    // One cluster more (on the side the search would add it) no longer fits.
    const std::uint32_t kept = head + tail + 1;
    // Splits one more cluster the way the search does: if 8 were kept, `kept` is 9, which puts 9
    // at the head for End, 0 for Start, and 5 with a tail of 4 for Middle.
    const std::uint32_t more_head = side == CutSide::End ? kept : side == CutSide::Start ? 0 : (kept + 1) / 2;
    const std::uint32_t more_tail = kept - more_head;
    const std::string more =
        body.text.substr(0, more_head) + std::string(kEllipsis) + body.text.substr(body.text.size() - more_tail);
    EXPECT_GT(width_of(body, more), box + 0.5f) << more;
  }
}

TEST_F(Fit, SingleLineDropsWhiteSpaceAtTheCutAndFallsBackToTheEllipsis) {
  el::TextBody body("alpha beta gamma");
  // The box is too narrow for "alpha b" even without its ellipsis. Keeping 6 clusters would end in
  // the space, which is trimmed, so counts 5 and 6 give the same candidate.
  const FittedText f = layout_node_text(*cx_, BodyInputs(body, 1), CutSide::End, width_of(body, "alpha b") - 1);
  EXPECT_EQ(shown(body, f), "alpha\xE2\x80\xA6");
  // In a box of 1 pixel the search ends at no clusters, and that candidate is returned without a
  // test of its width. Cutting at the start then gives the cuts 0 and the text's length.
  const FittedText tiny = layout_node_text(*cx_, BodyInputs(body, 1), CutSide::Start, 1);
  EXPECT_EQ(tiny.layout->text, kEllipsis);
  EXPECT_EQ(tiny.cut_start, 0u);
  EXPECT_EQ(tiny.cut_end, body.text.size());
}

// Paint finds a glyph's colour as the element's own span its run names. A span that
// reaches over both sides of a middle cut stays one span, taking the ellipsis, so the
// spans after it keep their numbers.
TEST_F(Fit, AMiddleCutKeepsEverySpanAndItsNumber) {
  el::TextBody body("alpha bravo charlie delta echo foxtrot golf hotel india");
  const auto n = static_cast<std::uint32_t>(body.text.size());
  // The text is 55 bytes long: the first span covers 2..47 and the second, "india", 50..55. The
  // three bytes between them stay in the text's own style.
  body.spans = {text::TextSpan{.color = el::Color{1, 0, 0, 1}, .start = 2, .end = n - 8},
                text::TextSpan{.color = el::Color{0, 0, 1, 1}, .start = n - 5, .end = n}};
  const FittedText f = layout_node_text(*cx_, BodyInputs(body, 1), CutSide::Middle, width_of(body, "alpha bravo tel india"));
  // Both cuts must lie inside the first span, or the test would not show a span reaching over the
  // ellipsis.
  ASSERT_GT(f.cut_start, 2u);
  ASSERT_LT(f.cut_end, n - 8);
  // The span number of the run holding each shown byte (0: the text's own style).
  const TextLayout& l = *f.layout;
  // -1 marks a byte that no glyph run covers, so that a gap is not mistaken for the text's own
  // style, 0.
  std::vector<int> style(l.text.size(), -1);
  for (std::size_t i = 0; i < l.line_count(); ++i) {
    for (const text::GlyphRun& g : l.line(i).runs) {
      for (std::uint32_t b = g.text_start; b < g.text_end; ++b) style[b] = l.run(g.run).font.style;
    }
  }
  const std::size_t shown_end = l.text.size();
  EXPECT_EQ(style[0], 0);
  EXPECT_EQ(style[f.cut_start - 1], 1);
  EXPECT_EQ(style[f.cut_start], 1) << "the ellipsis";
  // The ellipsis takes three bytes in UTF-8, so the kept tail starts at cut_start + 3 in the shown
  // text.
  EXPECT_EQ(style[f.cut_start + 3], 1) << "the first byte after the cut";
  // Counted from the end, since the cut has moved every byte after it. A first span split in two
  // by the cut would have made this number 3.
  EXPECT_EQ(style[shown_end - 5], 2) << "\"india\"";
  EXPECT_EQ(style[shown_end - 1], 2);
}

TEST_F(Fit, LineLimitEndsTheLastAllowedLineWithAnEllipsis) {
  el::TextBody body("one two three four five six seven eight nine ten eleven twelve");
  body.wrap = 1;
  body.line_limit = 2;
  // About three words fit on a line, so twelve words need more than the two lines allowed; the
  // assertion below makes sure of it before the fitting is judged.
  const float box = width_of(body, "one two three");
  const BodyInputs in(body, 1);
  const auto laid = layout_text(*cx_, in, box, alignment_mode(body));
  ASSERT_GT(laid->line_count(), 2u);
  const std::optional<FittedText> f = fit_text(*cx_, in, *laid, box);
  ASSERT_TRUE(f);
  const std::string s = shown(body, *f);
  // With a line limit everything after the cut goes: no tail is kept.
  EXPECT_EQ(f->cut_end, body.text.size());
  EXPECT_LE(f->layout->line_count(), 2u) << s;
  EXPECT_NE(s[f->cut_start - 1], ' ') << "white space before the ellipsis is dropped: " << s;
  // The next word boundary's candidate needs a third line or a wider last line.
  const std::size_t next_space = body.text.find(' ', f->cut_start + 1);
  // The search for the space starts one byte past the cut. A cut made right before a space would
  // otherwise find that same space and add nothing to the text.
  const std::string more = body.text.substr(0, next_space) + std::string(kEllipsis);
  // Wrapped at the same box as the search's own candidates, so the limit of two lines and the 0.5
  // px tolerance apply to it in the same way.
  const auto wider = layout_candidate(*cx_, in, more, {}, box, text::LineAlign::Start);
  EXPECT_TRUE(wider->line_count() > 2 || wider->last_line()->advance > box + 0.5f) << more;
}

TEST_F(Fit, LastLineTolerance) {
  el::TextBody body("first line second");
  body.wrap = 1;
  body.line_limit = 2;
  const BodyInputs in(body, 1);
  // Wide enough for "first line" but not for "second" after it, which gives two lines. That is
  // just the limit, so the width of the last line alone decides below.
  const float box = width_of(body, "first line") + 1;
  const auto laid = layout_text(*cx_, in, box, text::LineAlign::Start);
  ASSERT_EQ(laid->line_count(), 2u);
  const float last = laid->last_line()->advance;
  // The layout stays the same and only the width passed in changes: last - 0.4 + 0.5 still reaches
  // the last line's advance, while last - 0.6 + 0.5 falls short by 0.1 and the text is cut.
  EXPECT_FALSE(fit_text(*cx_, in, *laid, last - 0.4f));
  EXPECT_TRUE(fit_text(*cx_, in, *laid, last - 0.6f));
  body.line_limit = 0;
  // A limit of 0 means no limit, so nothing is shortened even at a width of 1 pixel.
  EXPECT_FALSE(fit_text(*cx_, BodyInputs(body, 1), *laid, 1));
}

TEST_F(Fit, ResultsAreCachedButSecureTextIsNever) {
  for (std::uint8_t secure : {0, 1}) {
    text::clear_caches(*cx_);
    el::TextBody body("correct horse battery staple");
    body.secure = secure;
    const float box = width_of(body, "correct horse");
    // Counted after `width_of`, so that a layout cached by the measuring is not taken for a
    // candidate's.
    const std::size_t layouts_before = cx_->layouts.size();
    const FittedText a = layout_node_text(*cx_, BodyInputs(body, 1), CutSide::End, box);
    // Counted between the two calls: these are the entries the first fitting alone has left
    // behind.
    const std::size_t fits = cx_->fits.size(), layouts = cx_->layouts.size() - layouts_before;
    const FittedText b = layout_node_text(*cx_, BodyInputs(body, 1), CutSide::End, box);
    EXPECT_EQ(a.cut_start, b.cut_start);
    if (secure) {
      EXPECT_EQ(fits, 0u);
      EXPECT_EQ(layouts, 0u) << "no candidate layout of a secure text is cached";
      // Equal cuts but different records show that the second call did the work anew instead of
      // finding a stored result.
      EXPECT_FALSE(a.layout.same_record(b.layout)) << "a secure text is laid out again";
      EXPECT_TRUE(a.layout->secret);
    } else {
      EXPECT_EQ(fits, 1u);
      EXPECT_TRUE(a.layout.same_record(b.layout));
      // Another width is another entry.
      layout_node_text(*cx_, BodyInputs(body, 1), CutSide::End, box + 20);
      // The box width is part of the key, so the fitting for the old width stays beside the new
      // one.
      EXPECT_EQ(cx_->fits.size(), 2u);
    }
    EXPECT_EQ(cx_->fits.size(), secure ? 0u : 2u);
  }
}

TEST(FitKey, EveryFieldCounts) {
  const std::uint16_t plain[] = {0, 0};
  // The low byte 1 makes the first line a bullet and the high byte gives it level 2; the second
  // line is plain.
  const std::uint16_t bullets[] = {1 | (2 << 8), 0};
  using text::LineAlign;
  const std::uint64_t k = fit_key(7, 0, 1, LineAlign::Start, {}, 100);
  // Neither the two plain entries nor their number enter the hash, so the key equals that of a
  // body with no line kinds.
  EXPECT_EQ(k, fit_key(7, 0, 1, LineAlign::Start, plain, 100)) << "plain line kinds are not hashed";
  // Each of these keys differs from `k` in one argument, so an argument left out of the hash would
  // make its pair equal.
  for (std::uint64_t other :
       {fit_key(8, 0, 1, LineAlign::Start, {}, 100), fit_key(7, 1, 1, LineAlign::Start, {}, 100),
        fit_key(7, 0, 2, LineAlign::Start, {}, 100), fit_key(7, 0, 1, LineAlign::Centre, {}, 100),
        fit_key(7, 0, 1, LineAlign::Start, bullets, 100), fit_key(7, 0, 1, LineAlign::Start, {}, 100.5f)}) {
    EXPECT_NE(k, other);
  }
}

TEST(TextAlignmentMode, ByWrapJustifyAndAlignment) {
  struct Case {
    el::TextAlign align;
    std::uint8_t justify, wrap;
    text::LineAlign want;
  };
  using text::LineAlign;
  // Justify wins over the alignment, but only when the text wraps: the last row has justify set
  // without wrap and still expects Start.
  for (const Case& c : std::vector<Case>{{el::TextAlign::centre, 0, 0, LineAlign::Start},
                                         {el::TextAlign::centre, 0, 1, LineAlign::Centre},
                                         {el::TextAlign::end, 0, 1, LineAlign::End},
                                         {el::TextAlign::end, 0, 0, LineAlign::Start},
                                         {el::TextAlign::start, 1, 1, LineAlign::Justify},
                                         {el::TextAlign::end, 1, 0, LineAlign::Start}}) {
    el::TextBody b;
    b.align = c.align;
    b.justify = c.justify;
    b.wrap = c.wrap;
    EXPECT_EQ(alignment_mode(b), c.want) << int(c.align) << int(c.justify) << int(c.wrap);
  }
}

TEST_F(Fit, NodeTextCutsAnOverflowingTruncatedLineOnly) {
  el::TextBody body("a text that is far too long for its box");
  body.truncate = 1;
  const float box = width_of(body, "a text that");
  const NodeText cut = layout_body(*cx_, body, box, 1);
  EXPECT_TRUE(cut.fitted);
  EXPECT_LE(cut.layout->width, box + 0.5f);
  // The box is 0.4 px wider than the whole line, so this text fits outright and must come back
  // uncut although `truncate` is set.
  const NodeText whole = layout_body(*cx_, body, width_of(body, body.text) + 0.4f, 1);
  EXPECT_FALSE(whole.fitted);
  EXPECT_EQ(whole.layout->text, body.text);
}

TEST_F(Fit, MeasureCapsWidthAndLines) {
  el::TextBody body("one two three four five six seven eight nine ten");
  body.wrap = 1;
  body.style.size = 10;
  using AS = box_layout::AvailableSpace;
  const auto free = measure_body(*cx_, body, {}, {AS::max_content(), AS::max_content()}, 2);
  // The scale is 2, yet the height stays 12.5 and not 25: measured sizes are in points, not device
  // pixels.
  EXPECT_FLOAT_EQ(free.height, 12.5f) << "one line of 1.25 x 10 points";
  const auto narrow = measure_body(*cx_, body, {}, {AS::definite(60), AS::max_content()}, 2);
  EXPECT_LE(narrow.width, 60);
  // More than 25 means more than two lines, which makes sure that the limit of 2 set next has
  // something to cut off.
  EXPECT_GT(narrow.height, 25);
  body.line_limit = 2;
  const auto limited = measure_body(*cx_, body, {}, {AS::definite(60), AS::max_content()}, 2);
  EXPECT_FLOAT_EQ(limited.height, 25) << "two lines";
  // Known dimensions come back as given, although 9 is less than the height of a single line.
  const auto known = measure_body(*cx_, body, {7.0f, 9.0f}, {AS::definite(60), AS::max_content()}, 2);
  EXPECT_EQ(known.width, 7);
  EXPECT_EQ(known.height, 9);
}

}  // namespace
}  // namespace kelp::commit::text_layout
