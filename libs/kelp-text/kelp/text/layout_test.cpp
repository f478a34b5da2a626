// Text layout over real fonts: caching, wrapping, alignment, tabs, indents, fallbacks.
#include "kelp/text/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kelp/text/emit.h"
#include "kelp/text/positions.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

class Layout : public kelp::text::testing::SharedTextCx<Layout> {
 protected:
  base::Rc<TextLayout> lay(std::string_view text, float width = unbounded, std::uint32_t wrap = 0,
                           LineAlign align = LineAlign::Start, const TextStyle* style = nullptr,
                           std::span<const TextSpan> spans = {}) {
    LayoutRequest r;
    r.text = text;
    r.style = style ? style : &style_;
    r.max_width = width;
    r.wrap = wrap;
    r.alignment = align;
    r.spans = spans;
    return layout(*cx_, r);
  }
  std::string family_at(const TextLayout& l, std::uint32_t byte) {
    for (std::size_t li = 0; li < l.line_count(); ++li) {
      const Line line = l.line(li);
      for (const auto& g : line.runs) {
        if (g.text_start <= byte && byte < g.text_end) {
          const Face* f = l.run(g.run).font.face;
          return f ? f->family() : "";
        }
      }
    }
    return "?";
  }
  TextStyle style_;
};

TEST_F(Layout, BuiltInFacesAndCacheProtocol) {
  ASSERT_FALSE(cx_->own_families.empty()) << "fonts-inter is needed";
  EXPECT_EQ(cx_->collection.family_name(cx_->own_families[0]), "Inter");
  auto a = lay("Hello world");
  auto b = lay("Hello world");
  EXPECT_TRUE(a.same_record(b));
  ASSERT_EQ(a->line_count(), 1u);
  EXPECT_GT(a->width, 40);
  EXPECT_EQ(family_at(*a, 0), "Inter");
  // A new width in a later frame re-breaks the shaped layout.
  end_frame(*cx_);
  std::uint32_t full = cx_->full_layouts, rewraps = cx_->rewraps;
  auto c = lay("Hello world", 40, 1);
  EXPECT_EQ(cx_->full_layouts, full);
  EXPECT_EQ(cx_->rewraps, rewraps + 1);
  EXPECT_EQ(c->line_count(), 2u);
  EXPECT_EQ(c->line(1).text_start, 6u);
  // The layout held from before is a shared record: the re-break left it as it was.
  ASSERT_EQ(a->line_count(), 1u);
  EXPECT_EQ(a->line(0).text_end, 11u);
}

TEST_F(Layout, ReBreakingMatchesAFullLayoutAtTheSameWidth) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  for (float width : {40.0f, 90.0f, 150.0f}) {
    clear_caches(*cx_);
    lay(text);  // shaped and cached, held by no one
    end_frame(*cx_);
    const std::uint32_t rewraps = cx_->rewraps;
    auto rebroken = lay(text, width, 1);
    EXPECT_EQ(cx_->rewraps, rewraps + 1);
    clear_caches(*cx_);
    const std::uint32_t full = cx_->full_layouts;
    auto fresh = lay(text, width, 1);
    EXPECT_EQ(cx_->full_layouts, full + 1);
    ASSERT_EQ(rebroken->line_count(), fresh->line_count()) << width;
    for (std::size_t i = 0; i < fresh->line_count(); ++i) {
      EXPECT_EQ(rebroken->line(i).text_start, fresh->line(i).text_start) << width;
      EXPECT_EQ(rebroken->line(i).text_end, fresh->line(i).text_end) << width;
      EXPECT_EQ(rebroken->line(i).advance, fresh->line(i).advance) << width;
      EXPECT_EQ(rebroken->line(i).top, fresh->line(i).top) << width;
    }
    EXPECT_EQ(rebroken->width, fresh->width) << width;
    EXPECT_EQ(rebroken->height, fresh->height) << width;
  }
}

// A re-break writes the shaped record in place only when nothing else can see it: a
// layout still held keeps its lines, and one the glyph cache has drawn gets a new
// record, so the cache never draws the old lines for the new ones.
TEST_F(Layout, ReBreakingRewritesOnlyARecordNobodyElseSees) {
  enum class Other { nobody, holder, glyph_cache };
  struct Case {
    const char* name;
    Other other;
    bool same_record;
  };
  const Case cases[] = {
      {"held by nobody", Other::nobody, true},
      {"held by a caller", Other::holder, false},
      {"drawn through the glyph cache", Other::glyph_cache, false},
  };
  const std::string text = "The quick brown fox jumps over the lazy dog";
  std::vector<GlyphQuad> quads;
  for (const Case& c : cases) {
    clear_caches(*cx_);
    begin_paint(*cx_, 0);
    base::Rc<TextLayout> first = lay(text);
    const TextLayout* shaped = first.get();
    if (c.other == Other::glyph_cache) draw_layout_glyphs(*cx_, first, 0, 0, quads, 1, -INFINITY, INFINITY);
    if (c.other != Other::holder) first = {};
    end_frame(*cx_);
    const std::uint32_t rewraps = cx_->rewraps;
    const base::Rc<TextLayout> rebroken = lay(text, 90, 1);
    EXPECT_EQ(cx_->rewraps, rewraps + 1) << c.name;
    ASSERT_GT(rebroken->line_count(), 1u) << c.name;
    EXPECT_EQ(rebroken.get() == shaped, c.same_record) << c.name;
    if (first) {
      ASSERT_EQ(first->line_count(), 1u) << c.name;
      EXPECT_EQ(first->line(0).text_end, text.size()) << c.name;
    }
    quads.clear();
    draw_layout_glyphs(*cx_, rebroken, 0, 0, quads, 1, -INFINITY, INFINITY);
    std::vector<GlyphQuad> uncached;
    draw_layout_glyphs_uncached(*cx_, *rebroken, 0, 0, uncached, 1, -INFINITY, INFINITY);
    EXPECT_EQ(quads, uncached) << c.name;
    quads.clear();
  }
}

TEST_F(Layout, WrappingKeepsLinesWithinWidth) {
  std::string text = "The quick brown fox jumps over the lazy dog and keeps running far away";
  auto l = lay(text, 120, 1);
  ASSERT_GT(l->line_count(), 3u);
  std::uint32_t expected_start = 0;
  for (std::size_t li = 0; li < l->line_count(); ++li) {
    const Line line = l->line(li);
    EXPECT_EQ(line.text_start, expected_start);
    EXPECT_LE(line.advance, 120.001f);
    EXPECT_EQ(line.reason == BreakReason::end, li + 1 == l->line_count());
    expected_start = line.text_end;
    // Lines break after the space, never inside a word.
    if (line.reason == BreakReason::wrapped) {
      EXPECT_EQ(text[line.text_end - 1], ' ');
    }
  }
  EXPECT_EQ(expected_start, text.size());
  EXPECT_FLOAT_EQ(l->line(1).top, l->line(0).bottom);
  EXPECT_FLOAT_EQ(l->line(0).line_height, 1.25f * style_.font_size);
  // Without wrapping each paragraph is one line.
  auto one = lay("first paragraph\nsecond\n");
  ASSERT_EQ(one->line_count(), 3u);
  EXPECT_EQ(one->line(0).reason, BreakReason::newline);
  EXPECT_EQ(one->line(2).text_start, one->line(2).text_end);
  EXPECT_EQ(lay("crlf\r\nline")->line_count(), 2u);
  EXPECT_EQ(lay("cr\rlf\nboth\r\n")->line_count(), 4u);
}

TEST_F(Layout, Alignment) {
  auto plain = lay("Centre me");
  float w = plain->line(0).advance;
  float max = w + 40;
  struct Case {
    LineAlign align;
    float offset;
  } cases[] = {{LineAlign::Start, 0},   {LineAlign::End, 40},   {LineAlign::Left, 0},
               {LineAlign::Centre, 20}, {LineAlign::Right, 40}, {LineAlign::Justify, 0}};
  for (const auto& c : cases) {
    auto l = lay("Centre me", max, 1, c.align);
    ASSERT_EQ(l->line_count(), 1u);
    EXPECT_NEAR(l->line(0).offset, c.offset, 0.01) << int(c.align);
    EXPECT_NEAR(l->line(0).runs[0].x, c.offset, 0.01) << int(c.align);
  }
}

TEST_F(Layout, TabsWidenToStopsInMonospace) {
  TextStyle mono = style_;
  mono.family_kind = FamilyKind::Mono;
  auto x_of = [&](const TextLayout& l, std::uint32_t byte) {
    float x = l.line(0).runs[0].x;
    for (std::size_t k = 0; k < l.cluster_count(); ++k) {
      const Cluster c = l.cluster(k);
      if (c.start == byte) return x;
      x += c.advance;
    }
    return -1.0f;
  };
  auto ref = lay("abcdefgh", unbounded, 0, LineAlign::Start, &mono);
  float col = ref->line(0).advance / 8;
  ASSERT_GT(col, 1);
  struct Case {
    const char* text;
    std::uint32_t byte;
    float columns;
  } cases[] = {{"a\tb", 2, 4}, {"abcd\tb", 5, 8}, {"ab\ncd\tb", 6, 4}};
  for (const auto& c : cases) {
    auto l = lay(c.text, unbounded, 0, LineAlign::Start, &mono);
    const auto line = *l->last_line();
    float start = line.runs.empty() ? 0 : line.runs[0].x;
    (void)start;
    float x = 0;
    for (std::uint32_t k = line.cluster_start; k < line.cluster_end && l->cluster(k).start < c.byte; ++k) {
      x += l->cluster(k).advance;
    }
    EXPECT_NEAR(x, c.columns * col, 0.05) << c.text;
  }
  // Proportional text: a tab is a plain space.
  auto spaced = lay("a b");
  auto tabbed = lay("a\tb");
  EXPECT_NEAR(spaced->width, tabbed->width, 0.001);
  (void)x_of;
}

// Code and monospace text never ligate; other text keeps its features whether or not a
// code span elsewhere in it asks for the ones without ligatures.
TEST_F(Layout, LigaturesStayOutOfCodeAndMonospace) {
  const std::string text = "code office affix";
  const auto clusters_in = [](const TextLayout& l, std::uint32_t from, std::uint32_t to) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::size_t k = 0; k < l.cluster_count(); ++k) {
      const Cluster c = l.cluster(k);
      if (c.start >= from && c.end <= to) out.emplace_back(c.start, c.end);
    }
    return out;
  };
  const auto one_byte_each = [](std::uint32_t from, std::uint32_t to) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint32_t b = from; b < to; ++b) out.emplace_back(b, b + 1);
    return out;
  };
  TextSpan code;
  code.code = true;
  code.start = 5;
  code.end = 11;  // "office"
  const std::vector<TextSpan> code_span{code};
  const auto with_code = lay(text, unbounded, 0, LineAlign::Start, nullptr, code_span);
  EXPECT_EQ(clusters_in(*with_code, 5, 11), one_byte_each(5, 11));
  TextStyle mono;
  mono.family_kind = FamilyKind::Mono;
  const auto monospace = lay(text, unbounded, 0, LineAlign::Start, &mono);
  EXPECT_EQ(clusters_in(*monospace, 0, 17), one_byte_each(0, 17));
  // "affix" after the code span is shaped as in the text without one.
  const auto plain = lay(text);
  EXPECT_EQ(clusters_in(*with_code, 12, 17), clusters_in(*plain, 12, 17));
  EXPECT_FALSE(clusters_in(*plain, 12, 17).empty());
}

TEST_F(Layout, BlockIndents) {
  struct Case {
    float size;
    std::uint8_t kind, level;
    float indent;
  } cases[] = {{16, 1, 0, 23}, {16, 2, 2, 69}, {16, 1, 7, 92}, {16, 3, 0, 18}, {16, 4, 0, 12},
               {10, 1, 0, 18}, {10, 3, 0, 14}, {10, 4, 0, 10}, {16, 0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(line_indent({c.kind, c.level}, indents(c.size, 1), 1), c.indent) << c.size << " " << int(c.kind);
  }
  TextStyle s = style_;
  s.font_size = 16;
  std::vector<BlockKind> blocks = {{0, 0}, {1, 0}, {4, 0}};
  LayoutRequest r;
  r.text = "plain\nbullet item\ncode";
  r.style = &s;
  r.blocks = blocks;
  r.wrap = 1;
  r.max_width = 300;
  auto l = layout(*cx_, r);
  ASSERT_EQ(l->line_count(), 3u);
  EXPECT_EQ(l->line(0).indent, 0);
  EXPECT_EQ(l->line(1).indent, 23);
  EXPECT_EQ(l->line(2).indent, 12);
  EXPECT_FLOAT_EQ(l->line(1).runs[0].x, 23);
  // Without wrapping indents still shift the lines.
  r.wrap = 0;
  auto nowrap = layout(*cx_, r);
  EXPECT_FLOAT_EQ(nowrap->line(1).runs[0].x, 23);
}

TEST_F(Layout, SecureTextStaysOutOfCaches) {
  std::size_t before = cx_->layouts.size(), index = cx_->latest_layouts.size();
  LayoutRequest r;
  r.text = "hunter2";
  r.style = &style_;
  r.cacheable = false;
  auto l = layout(*cx_, r);
  EXPECT_EQ(l->line_count(), 1u);
  EXPECT_EQ(cx_->layouts.size(), before);
  EXPECT_EQ(cx_->latest_layouts.size(), index);
}

// A build reads the text's analysis from lists the thread keeps from one build to the
// next (a secret text's build from lists of its own): a layout comes out the same
// whatever was built before it, a longer text, a right-to-left one, a secret one, or a
// text so long that its lists were freed after it.
TEST_F(Layout, LayoutsDoNotDependOnTheTextBuiltBefore) {
  struct Shape {
    std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t>> clusters;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> runs;  // glyph count, level
    std::size_t lines = 0;
    float width = 0;
    bool rtl = false;
    bool operator==(const Shape&) const = default;
  };
  const auto shape_of = [&](const std::string& text, bool secret) {
    clear_caches(*cx_);
    LayoutRequest r;
    r.text = text;
    r.style = &style_;
    r.max_width = 200;
    r.wrap = 1;
    r.cacheable = !secret;
    const base::Rc<TextLayout> l = layout(*cx_, r);
    Shape s{.lines = l->line_count(), .width = l->width, .rtl = l->rtl};
    for (std::size_t k = 0; k < l->cluster_count(); ++k) {
      const Cluster c = l->cluster(k);
      s.clusters.emplace_back(c.start, c.end, c.glyph_end - c.glyph_start, c.flags | (c.break_before ? 8 : 0));
    }
    for (std::size_t i = 0; i < l->run_count(); ++i) s.runs.emplace_back(l->run(i).glyphs.size(), l->run(i).level);
    return s;
  };
  std::string very_long;
  while (very_long.size() < 6000) very_long += "a long line of words\r\n";
  const std::vector<std::string> texts{
      "short label",
      "words that wrap over more than one line of two hundred pixels",
      "\u05E9\u05DC\u05D5\u05DD and some English after it",
      "e\u0301 caf\u00E9 \U0001F600 emoji",
      "crlf\r\nsecond",
  };
  std::vector<Shape> first;
  for (const std::string& t : texts) first.push_back(shape_of(t, false));
  const struct {
    const char* name;
    std::string text;
    bool secret;
  } before[] = {{"after a very long text", very_long, false},
                {"after a secret text", "hunter2 hunter3", true},
                {"after a right-to-left text", texts[2], false},
                {"after a longer text", texts[1], false}};
  for (const auto& b : before) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      shape_of(b.text, b.secret);
      EXPECT_EQ(shape_of(texts[i], false), first[i]) << b.name << ": " << texts[i];
    }
  }
}

TEST_F(Layout, SizeRunDoublesLineHeight) {
  TextSpan big;
  big.start = 0;
  big.end = 3;
  big.size = style_.font_size * 2;
  std::vector<TextSpan> spans = {big};
  auto l = lay("Big text", unbounded, 0, LineAlign::Start, nullptr, spans);
  EXPECT_FLOAT_EQ(l->line(0).line_height, 2 * 1.25f * style_.font_size);
}

TEST_F(Layout, MixedScriptParagraphUsesFallbacks) {
  std::string text =
      "Hello \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D\u4E16\u754C \U0001F600 \u05E9\u05DC\u05D5\u05DD world";
  const auto arabic = static_cast<std::uint32_t>(text.find("\u0645")),
             arabic_last = static_cast<std::uint32_t>(text.find("\u0627"));
  const auto cjk = static_cast<std::uint32_t>(text.find("\u4F60")),
             emoji = static_cast<std::uint32_t>(text.find("\U0001F600"));
  const auto hebrew = static_cast<std::uint32_t>(text.find("\u05E9")),
             world = static_cast<std::uint32_t>(text.find("world"));
  auto l = lay(text);
  ASSERT_EQ(l->line_count(), 1u);
  EXPECT_FALSE(l->rtl) << "the first strong character is Latin";
  EXPECT_EQ(family_at(*l, 0), "Inter");
  EXPECT_NE(family_at(*l, arabic).find("Arabic"), std::string::npos) << family_at(*l, arabic);
  EXPECT_NE(family_at(*l, cjk).find("CJK"), std::string::npos) << family_at(*l, cjk) << " (fonts-noto-cjk is needed)";
  EXPECT_EQ(family_at(*l, emoji), "Noto Color Emoji");
  EXPECT_NE(family_at(*l, hebrew).find("Hebrew"), std::string::npos) << family_at(*l, hebrew);
  EXPECT_EQ(family_at(*l, world), "Inter");
  EXPECT_TRUE(cx_->registered_scripts & 1);
  EXPECT_TRUE(cx_->registered_scripts & 2);
  // Every glyph was found: no run draws the missing glyph.
  for (std::size_t r = 0; r < l->run_count(); ++r) {
    for (const auto& g : l->run(r).glyphs) EXPECT_NE(g.id, 0u);
  }
  // Visual order: the scripts keep their logical order along the left-to-right line, and
  // inside the Arabic and Hebrew words the first letter is drawn right of the last one.
  std::map<std::uint32_t, float> x;
  visit_clusters(*l, l->line(0), [&](const ClusterPlace& p) { x[l->cluster(p.cluster).start] = p.x; });
  EXPECT_LT(x[0], x[arabic_last]);
  EXPECT_GT(x[arabic], x[arabic_last]);
  EXPECT_LT(x[arabic], x[cjk]);
  EXPECT_LT(x[cjk], x[emoji]);
  EXPECT_LT(x[emoji], x[hebrew + 6]);
  EXPECT_GT(x[hebrew], x[hebrew + 6]);
  EXPECT_LT(x[hebrew], x[world]);
  // Narrow lines break after spaces or between two ideographs, never inside a word, and
  // stay within the width.
  const float width = 40;
  auto narrow = lay(text, width, 1);
  ASSERT_GT(narrow->line_count(), 5u);
  bool inside_cjk = false;
  std::uint32_t expected_start = 0;
  for (std::size_t li = 0; li < narrow->line_count(); ++li) {
    const Line line = narrow->line(li);
    EXPECT_EQ(line.text_start, expected_start);
    expected_start = line.text_end;
    EXPECT_LE(line.advance, width + 0.001f) << line.text_start;
    if (line.text_start == 0) continue;
    bool after_space = text[line.text_start - 1] == ' ';
    // Each ideograph is three bytes.
    bool between_ideographs = line.text_start == cjk + 3 || line.text_start == cjk + 6 || line.text_start == cjk + 9;
    EXPECT_TRUE(after_space || between_ideographs) << line.text_start;
    inside_cjk = inside_cjk || between_ideographs;
  }
  EXPECT_EQ(expected_start, text.size());
  EXPECT_TRUE(inside_cjk) << "the four ideographs are wider than a line";
}

TEST_F(Layout, PillMovesWholeToNextLine) {
  TextStyle s = style_;
  std::string text = "aaaa bbbb pill words here";
  std::vector<InlineObject> objects = {{false, std::nullopt, 10, 20}};
  LayoutRequest r;
  r.text = text;
  r.style = &s;
  r.inline_objects = objects;
  r.wrap = 1;
  auto wide = [&] {
    r.max_width = unbounded;
    r.wrap = 0;
    return layout(*cx_, r);
  }();
  // Break where the pill would straddle: after "pill" but before "words" ends.
  float pill_start = 0;
  for (const auto& item : wide->line(0).items) {
    if (item.is_box && wide->boxes[item.index].edge == BoxEdge::leading) pill_start = item.x;
  }
  ASSERT_GT(pill_start, 0);
  r.wrap = 1;
  r.max_width = pill_start + 60;
  auto l = layout(*cx_, r);
  ASSERT_GE(l->line_count(), 2u);
  for (std::size_t li = 0; li < l->line_count(); ++li) {
    const Line line = l->line(li);
    bool lead = false, trail = false;
    for (const auto& item : line.items) {
      if (item.is_box) (l->boxes[item.index].edge == BoxEdge::leading ? lead : trail) = true;
    }
    EXPECT_EQ(lead, trail) << "pill split across lines";
  }
  EXPECT_EQ(l->line(1).text_start, 10u);
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

TEST_F(Layout, RightToLeftStartAndLongWords) {
  std::string arabic = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645";
  auto l = lay(arabic, 300, 1, LineAlign::Start);
  ASSERT_EQ(l->line_count(), 1u);
  EXPECT_TRUE(l->rtl);
  // Start alignment of a right-to-left paragraph is the right edge.
  EXPECT_NEAR(l->line(0).offset, 300 - l->line(0).advance, 0.01);
  // In visual order the first word is on the right.
  float first_word_x = -1, second_word_x = -1;
  for (const auto& g : l->line(0).runs) {
    if (g.text_start == 0) first_word_x = g.x;
    if (g.text_start >= 11 && second_word_x < 0) second_word_x = g.x;
  }
  EXPECT_GT(first_word_x, second_word_x);
  // A word longer than the line is cut where it overflows.
  auto word = lay("abcdefghijklmnopqrstuvwxyz", 30, 1);
  ASSERT_GT(word->line_count(), 3u);
  for (std::size_t li = 0; li < word->line_count(); ++li) EXPECT_LE(word->line(li).advance, 30.001f);
}

}  // namespace
}  // namespace kelp::text

namespace kelp::text {
namespace {

TEST_F(Layout, OddInputsAreTakenAsTheyCome) {
  TextSpan past;
  past.start = 3;
  past.end = 500;
  past.weight = 700;
  TextSpan reversed;
  reversed.start = 9;
  reversed.end = 2;
  reversed.size = 40;
  std::vector<TextSpan> spans = {past, reversed};
  std::vector<InlineObject> objects = {
      {false, std::nullopt, 5, 2}, {false, std::nullopt, 1, 400}, {true, std::nullopt, 0, 2}};
  struct Case {
    std::string text;
    float width;
  } cases[] = {{"\xff\xfe"
                "abc \xc3",
                100},
               {"", 0},
               {"abc def", -5},
               {"\xe2\x80", 1},
               {"line\n\n\nend", 10},
               {std::string("nul\0byte", 8), 100}};
  for (const auto& c : cases) {
    LayoutRequest r;
    r.text = c.text;
    r.style = &style_;
    r.spans = spans;
    r.inline_objects = objects;
    r.wrap = 1;
    r.max_width = c.width;
    auto l = layout(*cx_, r);
    ASSERT_FALSE(l->line_count() == 0) << c.text;
    EXPECT_EQ(l->last_line()->text_end, c.text.size()) << c.text;
    // Only the valid inline object became boxes.
    EXPECT_LE(l->boxes.size(), 2u);
  }
}

// The line under a y, as hit testing asks for it: the first line whose bottom lies
// below y, the last one past them all; a taller line (a larger span) in the middle.
TEST_F(Layout, LineUnderAY) {
  TextSpan big;
  big.start = 3;
  big.end = 6;
  big.size = 30;
  const std::vector<TextSpan> spans{big};
  const auto l = lay("ab\ncd\n\nef", unbounded, 0, LineAlign::Start, nullptr, spans);
  ASSERT_EQ(l->line_count(), 4u);
  ASSERT_GT(l->line(1).line_height, l->line(0).line_height);
  struct Case {
    const char* name;
    float y;
    std::uint32_t want;
  };
  std::vector<Case> cases = {{"above the text", -5, 0}, {"far below the text", l->line(3).bottom + 100, 3}};
  const char* names[] = {"top of line 0", "top of line 1", "top of line 2", "top of line 3"};
  for (std::uint32_t i = 0; i < 4; ++i) {
    cases.push_back({names[i], l->line(i).top, i});
    cases.push_back({names[i], (l->line(i).top + l->line(i).bottom) / 2, i});
  }
  for (const Case& c : cases) EXPECT_EQ(l->line_under(c.y), c.want) << c.name << " at " << c.y;
}

}  // namespace

}  // namespace kelp::text
