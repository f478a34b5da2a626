// Bidirectional text over real fonts (Inter, Noto Sans Hebrew and Arabic): paragraph
// levels, visual order per line, trailing white space, alignment and caret positions.
#include "kelp/text/bidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

TEST(BidiLevels, ParagraphDirectionsAndEmbeddingLevels) {
  struct Case {
    std::string text;
    std::vector<BidiParagraph> paragraphs;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> levels;  // byte, level
  } cases[] = {
      {"abc", {{0, 3, 0}}, {{0, 0}, {2, 0}}},
      // Hebrew first: a right-to-left paragraph; Latin inside it is raised to level 2.
      {"\u05E9\u05DC\u05D5\u05DD abc", {{0, 12, 1}}, {{0, 1}, {7, 1}, {9, 2}, {11, 2}}},
      {"abc \u05E9\u05DC\u05D5\u05DD", {{0, 12, 0}}, {{0, 0}, {3, 0}, {4, 1}, {11, 1}}},
      // Each paragraph takes the direction of its own first strong character.
      {"abc\n\u05E9\u05DC\u05D5\u05DD", {{0, 4, 0}, {4, 12, 1}}, {{2, 0}, {4, 1}}},
      {"\u05E9\u05DC\u05D5\u05DD\nabc", {{0, 9, 1}, {9, 12, 0}}, {{0, 1}, {9, 0}}},
      // Digits opening a left-to-right paragraph owe nothing to the right-to-left one before.
      {"\u05E9\u05DC\u05D5\u05DD\n12 ab", {{0, 9, 1}, {9, 14, 0}}, {{0, 1}, {9, 0}, {10, 0}, {12, 0}}},
      // Numbers read left to right inside right-to-left text.
      {"123 \u05E9\u05DC\u05D5\u05DD", {{0, 12, 1}}, {{0, 2}, {2, 2}, {4, 1}}},
      {"\u0645\u0631\u062D\u0628\u0627 2024", {{0, 15, 1}}, {{0, 1}, {11, 2}, {14, 2}}},
      // No strong character at all: left to right.
      {"123 !?", {{0, 6, 0}}, {{0, 0}, {5, 0}}},
  };
  for (const auto& c : cases) {
    Utf16Text u(c.text);
    BidiLevels b = resolve_bidi(u, static_cast<std::uint32_t>(c.text.size()));
    EXPECT_EQ(b.paragraphs, c.paragraphs) << c.text;
    ASSERT_EQ(b.levels.size(), c.text.size()) << c.text;
    for (auto [at, level] : c.levels) EXPECT_EQ(b.levels[at], level) << c.text << " at " << at;
    for (const auto& p : c.paragraphs) {
      for (std::uint32_t at = p.start; at < p.end; ++at) EXPECT_EQ(paragraph_level(b.paragraphs, at), p.level);
    }
  }
}

TEST(BidiLevels, VisualOrderReversesFromTheHighestLevelDown) {
  struct Case {
    std::vector<std::uint8_t> levels;
    std::vector<std::uint32_t> order;
  } cases[] = {
      {{}, {}},
      {{0, 0, 0}, {0, 1, 2}},
      {{0, 1, 1, 0}, {0, 2, 1, 3}},
      {{1, 1, 1}, {2, 1, 0}},
      {{1, 2, 2, 1}, {3, 1, 2, 0}},
      {{2, 1, 0}, {1, 0, 2}},
      // Level 2 is reversed, then reversed back as part of the (absent) level 1.
      {{0, 2, 2, 0}, {0, 1, 2, 3}},
      {{2, 2}, {0, 1}},
      {{1, 3, 3, 2, 1}, {4, 2, 1, 3, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(visual_order(c.levels), c.order);
}

class Bidi : public kelp::text::testing::SharedTextCx<Bidi> {
 protected:
  base::Rc<TextLayout> lay(std::string_view text, float width = unbounded, std::uint32_t wrap = 0,
                           LineAlign align = LineAlign::Start, bool cacheable = true) {
    LayoutRequest r;
    r.text = text;
    r.style = &style_;
    r.max_width = width;
    r.wrap = wrap;
    r.alignment = align;
    r.cacheable = cacheable;
    return layout(*cx_, r);
  }
  // Cluster boxes of a line by the byte each cluster starts at.
  static std::map<std::uint32_t, ClusterPlace> places(const TextLayout& l, std::size_t line) {
    std::map<std::uint32_t, ClusterPlace> out;
    visit_clusters(l, l.line(line), [&](const ClusterPlace& p) { out[l.cluster(p.cluster).start] = p; });
    return out;
  }
  // The visible extent of a line: its clusters without the trailing white space.
  static std::pair<float, float> visible(const TextLayout& l, std::size_t line) {
    float lo = 1e30f, hi = -1e30f;
    visit_clusters(l, l.line(line), [&](const ClusterPlace& p) {
      if (p.cluster >= l.line(line).content_end) return;
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x + p.width);
    });
    return {lo, hi};
  }
  TextStyle style_;
};

TEST_F(Bidi, WordsInVisualOrder) {
  struct Case {
    std::string text;
    bool rtl;
    std::vector<std::string> left_to_right;
  } cases[] = {
      {"abc \u05E9\u05DC\u05D5\u05DD def", false, {"abc", "\u05E9\u05DC\u05D5\u05DD", "def"}},
      {"abc \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD def",
       false,
       {"abc", "\u05E2\u05D5\u05DC\u05DD", "\u05E9\u05DC\u05D5\u05DD", "def"}},
      {"\u05E9\u05DC\u05D5\u05DD abc def \u05E2\u05D5\u05DC\u05DD",
       true,
       {"\u05E2\u05D5\u05DC\u05DD", "abc", "def", "\u05E9\u05DC\u05D5\u05DD"}},
      {"\u05E9\u05DC\u05D5\u05DD 123 \u05E2\u05D5\u05DC\u05DD",
       true,
       {"\u05E2\u05D5\u05DC\u05DD", "123", "\u05E9\u05DC\u05D5\u05DD"}},
      {"\u0645\u0631\u062D\u0628\u0627 world", true, {"world", "\u0645\u0631\u062D\u0628\u0627"}},
      {"abc \u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 def",
       false,
       {"abc", "\u0628\u0643\u0645", "\u0645\u0631\u062D\u0628\u0627", "def"}},
  };
  for (const auto& c : cases) {
    auto l = lay(c.text);
    ASSERT_EQ(l->line_count(), 1u) << c.text;
    EXPECT_EQ(l->rtl, c.rtl) << c.text;
    EXPECT_EQ(l->line(0).rtl(), c.rtl) << c.text;
    auto at = places(*l, 0);
    // Each word's leftmost x; words must come out in the expected order.
    std::vector<std::pair<float, std::string>> words;
    for (const auto& w : c.left_to_right) {
      auto start = static_cast<std::uint32_t>(c.text.find(w));
      float left = 1e30f;
      for (const auto& [byte, p] : at) {
        if (byte >= start && byte < start + w.size()) left = std::min(left, p.x);
      }
      words.emplace_back(left, w);
    }
    std::vector<std::pair<float, std::string>> sorted = words;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(sorted[i].second, words[i].second) << c.text;
    // Inside a right-to-left word the first letter is drawn rightmost; inside a
    // left-to-right word, leftmost. Clusters never overlap.
    for (const auto& w : c.left_to_right) {
      auto start = static_cast<std::uint32_t>(c.text.find(w));
      auto last = static_cast<std::uint32_t>(start + w.size() - (static_cast<unsigned char>(w[0]) < 0x80 ? 1 : 2));
      bool word_rtl = static_cast<unsigned char>(w[0]) >= 0x80;
      EXPECT_EQ(at[start].rtl, word_rtl) << w;
      if (word_rtl)
        EXPECT_GT(at[start].x, at[last].x) << w;
      else
        EXPECT_LT(at[start].x, at[last].x) << w;
    }
    std::vector<std::pair<float, float>> spans;
    for (const auto& [byte, p] : at) spans.emplace_back(p.x, p.x + p.width);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) EXPECT_GE(spans[i].first, spans[i - 1].second - 0.01f) << c.text;
  }
}

TEST_F(Bidi, TrailingWhiteSpaceSitsAtTheParagraphsEnd) {
  // Right-to-left paragraph: the space that ends a wrapped line is its leftmost cluster and
  // the visible text ends at the right edge.
  std::string hebrew;
  for (int i = 0; i < 4; ++i) hebrew += "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
  hebrew.pop_back();
  // Left-to-right paragraph whose wrapped lines are Hebrew: the space between two Hebrew
  // words has level 1, but at a line end it moves to the right end.
  std::string mixed = "abc " + hebrew;
  for (const auto& text : {hebrew, mixed}) {
    float whole = lay(text)->line(0).advance;
    float width = std::floor(whole * 0.4f);
    auto l = lay(text, width, 1, LineAlign::Start);
    ASSERT_GT(l->line_count(), 2u) << text;
    bool rtl = text == hebrew;
    for (std::size_t li = 0; li + 1 < l->line_count(); ++li) {
      const Line& line = l->line(li);
      ASSERT_EQ(line.reason, BreakReason::wrapped);
      EXPECT_EQ(line.rtl(), rtl);
      ASSERT_EQ(line.content_end + 1, line.cluster_end) << "one trailing space";
      auto at = places(*l, li);
      const ClusterPlace& space = at[line.text_end - 1];
      for (const auto& [byte, p] : at) {
        if (p.cluster == space.cluster) continue;
        if (rtl)
          EXPECT_LE(space.x + space.width, p.x + 0.01f);
        else
          EXPECT_GE(space.x, p.x + p.width - 0.01f);
      }
      auto [left, right] = visible(*l, li);
      EXPECT_NEAR(right - left, line.advance, 0.01f);
      if (rtl)
        EXPECT_NEAR(right, width, 0.01f);
      else
        EXPECT_NEAR(left, 0, 0.01f);
    }
  }
}

TEST_F(Bidi, AlignmentOfARightToLeftLineHangsItsTrailingSpace) {
  std::string text = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
  const float width = 300;
  for (const LineAlign align :
       {LineAlign::Start, LineAlign::End, LineAlign::Left, LineAlign::Centre, LineAlign::Right, LineAlign::Justify}) {
    auto l = lay(text, width, 1, align);
    ASSERT_EQ(l->line_count(), 1u);
    const Line& line = l->line(0);
    float free = width - line.advance;
    ASSERT_GT(free, 0);
    // start and justify (a last line) go right, end and left go left, right goes right.
    const bool goes_right = align == LineAlign::Start || align == LineAlign::Right || align == LineAlign::Justify;
    float expected_left = align == LineAlign::Centre ? free / 2 : goes_right ? free : 0;
    auto [left, right] = visible(*l, 0);
    EXPECT_NEAR(left, expected_left, 0.01f) << int(align);
    EXPECT_NEAR(right, expected_left + line.advance, 0.01f) << int(align);
    auto at = places(*l, 0);
    const ClusterPlace& space = at[static_cast<std::uint32_t>(text.size() - 1)];
    EXPECT_NEAR(space.x + space.width, left, 0.01f) << "the trailing space hangs left";
  }
}

TEST_F(Bidi, EachParagraphAlignsByItsOwnDirection) {
  std::string text = "abc def\n\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD\nghi";
  const float width = 300;
  auto l = lay(text, width, 1, LineAlign::Start);
  ASSERT_EQ(l->line_count(), 3u);
  EXPECT_FALSE(l->rtl);
  std::size_t paragraphs = 0;
  for (const Segment& s : l->segments()) paragraphs += s.shaped->paragraphs.size();
  EXPECT_EQ(paragraphs, 3u);
  bool rtl[] = {false, true, false};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l->line(i).rtl(), rtl[i]);
    auto [left, right] = visible(*l, i);
    if (rtl[i])
      EXPECT_NEAR(right, width, 0.01f);
    else
      EXPECT_NEAR(left, 0, 0.01f);
  }
  // A right-to-left text followed by a left-to-right paragraph.
  auto r = lay("\u05E9\u05DC\u05D5\u05DD\nabc", width, 1, LineAlign::Start);
  EXPECT_TRUE(r->rtl);
  ASSERT_EQ(r->line_count(), 2u);
  EXPECT_TRUE(r->line(0).rtl());
  EXPECT_FALSE(r->line(1).rtl());
  EXPECT_NEAR(visible(*r, 1).first, 0, 0.01f);
}

TEST_F(Bidi, CaretPositionsInMixedText) {
  // "abc שלום def": a left-to-right paragraph with one Hebrew word.
  std::string ltr = "abc \u05E9\u05DC\u05D5\u05DD def";
  auto l = lay(ltr);
  auto at = places(*l, 0);
  auto left = [&](std::uint32_t b) { return at.at(b).x; };
  auto right = [&](std::uint32_t b) { return at.at(b).x + at.at(b).width; };
  const Line& line = l->line(0);
  struct Case {
    std::uint32_t offset;
    float x;
  } cases[] = {
      {0, left(0)},    {2, left(2)},
      {4, right(3)},                    // after the space, where Latin typing continues
      {6, right(6)},                    // inside the Hebrew word: the leading (right) edge of its second letter
      {10, right(10)}, {12, left(12)},  // after the Hebrew word: the left edge of the following space
      {13, right(12)}, {16, line.offset + line.full_advance},
  };
  for (const auto& c : cases) {
    CaretPosition p = caret_position(*l, c.offset);
    EXPECT_EQ(p.line, 0u);
    EXPECT_NEAR(p.x, c.x, 0.01f) << c.offset;
  }
  // Carets inside the Hebrew word move left as the offset grows.
  EXPECT_GT(caret_position(*l, 6).x, caret_position(*l, 8).x);
  EXPECT_GT(caret_position(*l, 8).x, caret_position(*l, 10).x);
  // Hit testing a little to either side of a caret inside one run gives its offset back.
  for (std::uint32_t offset : {1u, 2u, 6u, 8u, 10u, 14u}) {
    float x = caret_position(*l, offset).x;
    EXPECT_EQ(offset_at(*l, 0, x + 0.05f), offset) << offset;
    EXPECT_EQ(offset_at(*l, 0, x - 0.05f), offset) << offset;
  }
  EXPECT_EQ(offset_at(*l, 0, -100), 0u);
  EXPECT_EQ(offset_at(*l, 0, 1e6f), ltr.size());

  // "שלום abc": a right-to-left paragraph.
  std::string rtl = "\u05E9\u05DC\u05D5\u05DD abc";
  auto r = lay(rtl);
  auto rat = places(*r, 0);
  EXPECT_NEAR(caret_position(*r, 0).x, rat.at(0).x + rat.at(0).width, 0.01f);
  EXPECT_NEAR(caret_position(*r, 9).x, rat.at(8).x, 0.01f);
  EXPECT_NEAR(caret_position(*r, 12).x, r->line(0).offset, 0.01f);
  EXPECT_EQ(offset_at(*r, 0, 1e6f), 0u);

  // A caret at the end of a wrapped line belongs to the next line.
  auto w = lay(ltr, 40, 1);
  ASSERT_GT(w->line_count(), 1u);
  EXPECT_EQ(caret_position(*w, w->line(1).text_start).line, 1u);
}

TEST_F(Bidi, RangeRectanglesFollowTheVisualPieces) {
  std::string text = "abc \u05E9\u05DC\u05D5\u05DD def";
  auto l = lay(text);
  auto at = places(*l, 0);
  auto left = [&](std::uint32_t b) { return at.at(b).x; };
  auto right = [&](std::uint32_t b) { return at.at(b).x + at.at(b).width; };
  struct Case {
    std::uint32_t start, end;
    std::vector<std::pair<float, float>> rects;
  } cases[] = {
      {0, 3, {{left(0), right(2)}}},
      // "c ש": the Latin end and the Hebrew word's first (rightmost) letter are apart.
      {2, 6, {{left(2), right(3)}, {left(4), right(4)}}},
      // The whole Hebrew word is one piece.
      {4, 12, {{left(10), right(4)}}},
      // "לום d": the Hebrew word's last three letters, then the space and "d".
      {6, 14, {{left(10), right(6)}, {left(12), right(13)}}},
  };
  for (const auto& c : cases) {
    auto rects = range_rects(*l, c.start, c.end);
    ASSERT_EQ(rects.size(), c.rects.size()) << c.start << ".." << c.end;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      EXPECT_NEAR(rects[i].x0, c.rects[i].first, 0.01f) << c.start << ".." << c.end;
      EXPECT_NEAR(rects[i].x1, c.rects[i].second, 0.01f) << c.start << ".." << c.end;
      EXPECT_EQ(rects[i].line, 0u);
    }
  }
}

TEST_F(Bidi, SecretLayoutMatchesTheSharedOne) {
  std::string text = "abc \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 e\u0301 \U0001F600";
  auto shared = lay(text);
  auto secret = lay(text, unbounded, 0, LineAlign::Start, false);
  ASSERT_EQ(secret->run_count(), shared->run_count());
  for (std::size_t i = 0; i < shared->run_count(); ++i) {
    const auto& a = shared->run(i);
    const auto& b = secret->run(i);
    EXPECT_EQ(a.font.face, b.font.face);
    EXPECT_EQ(a.level, b.level);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size()) << i;
    for (std::size_t g = 0; g < a.glyphs.size(); ++g) {
      EXPECT_EQ(a.glyphs[g].id, b.glyphs[g].id);
      EXPECT_FLOAT_EQ(a.glyphs[g].advance, b.glyphs[g].advance);
    }
  }
  EXPECT_FLOAT_EQ(secret->width, shared->width);
}

}  // namespace
}  // namespace kelp::text
