#include "kelp/text/paint/marks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "kelp/text/icon.h"
#include "kelp/text/layout.h"
#include "kelp/text/testing/shared_cx.h"
#include "kelp/text/text_cx.h"

namespace kelp::text::paint {
namespace {

TEST(BoxShadow, HardRingBlurAndCutOut) {
  std::vector<draw::Instance> out;
  ShadowBox box;
  box.x = 10;
  box.y = 10;
  box.width = 20;
  box.height = 10;
  box.scale = 2;
  push_box(out, {0, 0, 0, 0}, {0, 0, 0, 1}, box);
  EXPECT_TRUE(out.empty());
  push_box(out, {0, 0, 0, 2}, {0, 0, 0, 1}, box);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].params.x, 4);
  EXPECT_EQ(out[0].border.w, 1);
  EXPECT_EQ(out[0].rect, (draw::Vec4{6, 6, 28, 18}));
  out.clear();
  push_box(out, {1, 1, 0, 0}, {0, 0, 0, 0.5f}, box);
  EXPECT_EQ(out[0].fill.w, 0.5f);
  EXPECT_EQ(out[0].rect.x, 12);
  out.clear();
  box.cut_out = 1;
  box.cut_out_radius = 6;
  push_box(out, {0, 2, 8, 0}, {0, 0, 0, 1}, box);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].params.y, 1);
  EXPECT_EQ(out[0].params.z, 4);
  EXPECT_EQ(out[0].uv, (draw::Vec4{0, -4, 20, 10}));
  EXPECT_EQ(out[0].radii.w, 6);
}

class Paint : public kelp::text::testing::SharedTextCx<Paint> {
 protected:
};

TEST_F(Paint, CaretWidthAndEmptyText) {
  TextStyle style;
  style.font_size = 16;
  auto empty = layout_plain(*cx_, "", {}, style, 1, 1, 100);
  CaretInput in;
  in.layout = empty.get();
  in.font_size = 16;
  auto c = caret_rect(1, 2, in, {0, 0, 100, 40}, true);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 3);
  EXPECT_NEAR(c->height, 0.8f * 1.25f * 16, 0.01);
  auto half = caret_rect(0.5f, 2, in, {0, 0, 100, 40}, true);
  EXPECT_FLOAT_EQ(half->width, 1.5f);
  auto text = layout_plain(*cx_, "abc", {}, style, 1, 1, 100);
  in.layout = text.get();
  in.caret = 3;
  auto end = caret_rect(1, 1, in, {0, 0, 100, 40}, false);
  EXPECT_NEAR(end->x, std::round(text->line(0).advance), 0.5);
}

TEST_F(Paint, IconQuadsComeFromTheAtlas) {
  static const IconSource square{"<rect width=\"16\" height=\"16\"/>", 16};
  static const IconSource blank{"<g/>", 16};
  static const IconSource alias_target{"<circle cx=\"8\" cy=\"8\" r=\"8\"/>", 16};
  auto q = icon_instance(*cx_, square, 16, 5, 6);
  ASSERT_TRUE(q);
  const auto& slot = std::get<AtlasSlot>(cx_->atlas.icon_slots.at(IconKey{&square, 16}));
  EXPECT_EQ(q->u, slot.x + 1);
  EXPECT_EQ(q->width, 16);
  auto allocations = cx_->atlas.allocations;
  EXPECT_EQ(icon_instance(*cx_, square, 16, 5, 6), q);
  EXPECT_EQ(cx_->atlas.allocations, allocations);
  EXPECT_FALSE(icon_instance(*cx_, blank, 16, 0, 0));
  EXPECT_TRUE(std::holds_alternative<NoImage>(cx_->atlas.icon_slots.at(IconKey{&blank, 16})));
  set_icon_alias_resolver([](const IconSource* s) { return s == &blank ? &alias_target : nullptr; });
  EXPECT_TRUE(icon_instance(*cx_, blank, 16, 0, 0));
  set_icon_alias_resolver(nullptr);
}

TEST(IconAliasIdentity, EachInstallationIsNewAndNoneIsZero) {
  const auto resolver = [](const IconSource*) -> const IconSource* { return nullptr; };
  set_icon_alias_resolver(nullptr);
  EXPECT_EQ(icon_alias_identity(), 0u);
  set_icon_alias_resolver(resolver);
  const std::uint64_t first = icon_alias_identity();
  EXPECT_NE(first, 0u);
  set_icon_alias_resolver(resolver);
  EXPECT_NE(icon_alias_identity(), first);
  EXPECT_NE(icon_alias_identity(), 0u);
  set_icon_alias_resolver(nullptr);
  EXPECT_EQ(icon_alias_identity(), 0u);
}

TEST_F(Paint, ListNumbersAndBands) {
  RichText rt;
  rt.style.font_size = 14;
  rt.style.line_height = 20;
  rt.blocks = {{2, 0}, {2, 0}, {1, 1}, {2, 0}};
  auto l = layout_plain(*cx_, "one\ntwo\nnested\nthree", {}, rt.style, 1, 1, 300);
  auto markers = list_marker_positions(rt, *l, 1, 1, 0);
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[0].number, 1u);
  EXPECT_EQ(markers[1].number, 2u);
  EXPECT_EQ(markers[2].kind, MarkerKind::Bullet);
  EXPECT_EQ(markers[3].number, 3u);
  EXPECT_EQ(markers[2].x, std::round(2 * 20.0f));  // level 1: (1 + 1) x step 20 (round(20.3))
  // A quote line 20 pixels tall: a bar 3 wide and 16 high, 2 right of the origin; then code.
  RichText q = rt;
  q.blocks = {{3, 0}, {4, 0}};
  q.quote_bar = {1, 1, 1, 1};
  q.code_band = {0.5f, 0.5f, 0.5f, 1};
  auto ql = layout_plain(*cx_, "quote\ncode", {}, q.style, 1, 1, 300);
  std::vector<draw::Instance> out;
  list_markers(out, *cx_, nullptr, q, *ql, 0, 100, 1, 1, 1, 1, {});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rect, (draw::Vec4{2, 2, 3, 16}));
  EXPECT_EQ(out[0].radii.x, 1.5f);
  EXPECT_EQ(out[1].rect.w, 24);
  EXPECT_GE(out[1].rect.z, 100);
  EXPECT_EQ(out[1].radii.x, 6);
  // No lines and a code block first: one band one default line tall.
  RichText c = q;
  c.blocks = {{4, 0}};
  TextLayout none;
  out.clear();
  list_markers(out, *cx_, nullptr, c, none, 0, 100, 1, 1, 1, 1, {});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rect.w, 24);
  // Numbers become glyph instances.
  out.clear();
  list_markers(out, *cx_, nullptr, rt, *l, 0, 100, 1, 1, 1, 1, {});
  EXPECT_GE(out.size(), 7u);  // three numbers of two glyphs, one bullet
}

// A document whose paragraphs wrap onto several lines: each marker stands on its
// paragraph's first line, continuing paragraphs take none, and a band runs from the top
// of its first line to the bottom of its last, as the layout's own lines place them.
TEST_F(Paint, MarkersAndBandsFollowWrappedLines) {
  RichText rt;
  rt.style.font_size = 14;
  rt.style.line_height = 20;
  rt.blocks = {{2, 0}, {2, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0}, {0, 0}, {2, 0}};
  rt.continuing = {1};
  rt.quote_bar = {1, 1, 1, 1};
  const std::string text =
      "first item that wraps\nits continuation wraps too\nbullet\nsecond number that wraps\nquote one that "
      "wraps\nquote two\nplain\nnumber again";
  const auto l = layout_plain(*cx_, text, {}, rt.style, 1, 1, 90);
  // The first line of every paragraph, read line by line.
  std::vector<float> first_baselines;
  std::vector<std::pair<float, float>> quote_lines;  // top, bottom
  bool start = true;
  std::size_t paragraph = 0;
  for (std::size_t i = 0; i < l->line_count(); ++i) {
    const Line line = l->line(i);
    if (start) first_baselines.push_back(line.baseline);
    if (paragraph == 4 || paragraph == 5) quote_lines.emplace_back(line.top, line.bottom);
    start = line.reason == BreakReason::newline;
    if (start) ++paragraph;
  }
  ASSERT_EQ(first_baselines.size(), rt.blocks.size());
  ASSERT_GT(l->line_count(), rt.blocks.size() + 2);  // some paragraphs wrapped
  ASSERT_GT(l->segments().size(), 1u);               // laid out paragraph by paragraph
  const float origin_y = 7;
  struct Want {
    std::size_t paragraph;
    MarkerKind kind;
    std::uint32_t number;
  };
  const std::vector<Want> want = {
      {0, MarkerKind::Number, 1}, {2, MarkerKind::Bullet, 0}, {3, MarkerKind::Number, 1}, {7, MarkerKind::Number, 1}};
  const std::vector<ListMarker> markers = list_marker_positions(rt, *l, 1, 1, origin_y);
  ASSERT_EQ(markers.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(markers[k].kind, want[k].kind);
    EXPECT_EQ(markers[k].number, want[k].number);
    EXPECT_EQ(markers[k].y, origin_y + first_baselines[want[k].paragraph]);
  }
  // The quote bar first (bands precede markers), over both quote paragraphs' lines.
  std::vector<draw::Instance> out;
  list_markers(out, *cx_, nullptr, rt, *l, 0, 100, 1, 1, 1, 1, {.origin_y = origin_y});
  ASSERT_FALSE(out.empty());
  const float top = quote_lines.front().first + origin_y, bottom = quote_lines.back().second + origin_y;
  EXPECT_EQ(out[0].rect.y, top + 2);
  EXPECT_EQ(out[0].rect.w, bottom - top - 4);
}

// A long document's markers and bands drawn for a window of its lines are those that
// drawing every line gives on those lines, for every window: its first and last lines,
// lines inside a wrapped paragraph, inside a quote or a code band that starts before the
// window or runs on after it, and nested lists whose numbers count from the top.
TEST_F(Paint, MarkersAndBandsOfAWindowAreThoseOfEveryLineThere) {
  RichText rt;
  rt.style.font_size = 14;
  rt.style.line_height = 20;
  rt.quote_bar = {1, 1, 1, 1};
  rt.code_band = {0.5f, 0.5f, 0.5f, 1};
  const std::vector<std::pair<BlockKind, std::string>> pattern = {
      {{2, 0}, "a numbered item that wraps"},
      {{2, 0}, "two"},
      {{2, 1}, "a nested number that wraps"},
      {{1, 1}, "nested bullet"},
      {{2, 1}, "nested again"},
      {{2, 1}, "the same item continued and wrapped"},
      {{2, 0}, "three"},
      {{3, 0}, "a quote that wraps over lines"},
      {{3, 0}, "quote"},
      {{4, 0}, "code"},
      {{4, 0}, "code that wraps over lines"},
      {{0, 0}, "plain"},
      {{1, 2}, "deep bullet"},
  };
  std::string text;
  for (int copy = 0; copy < 3; ++copy) {
    for (const auto& [kind, words] : pattern) {
      if (!text.empty()) text += '\n';
      if (kind == BlockKind{2, 1} && words.starts_with("the same")) rt.continuing.insert(rt.blocks.size());
      rt.blocks.push_back(kind);
      text += words;
    }
  }
  const auto laid_out = layout_plain(*cx_, text, {}, rt.style, 1, 1, 90);
  ASSERT_TRUE(laid_out->pieces_are_paragraphs);
  ASSERT_EQ(laid_out->pieces.size(), rt.blocks.size());
  // The same lines read as a layout whose segments are not known to be one paragraph each.
  TextLayout unknown = *laid_out;
  unknown.pieces_are_paragraphs = false;
  // A window's walk starts at its first paragraph where the segments are paragraphs, and at
  // the top where they are not.
  const std::array<const TextLayout*, 2> layouts = {&*laid_out, &unknown};
  for (const TextLayout* l : layouts) {
    SCOPED_TRACE(l->pieces_are_paragraphs ? "a paragraph a segment" : "walked from the top");
    const std::size_t n = l->line_count();
    ASSERT_GT(n, rt.blocks.size() + 6);  // some paragraphs wrapped
    const float origin_y = 3;
    const auto draw = [&](const LineWindow& w) {
      std::vector<draw::Instance> out;
      list_markers(out, *cx_, nullptr, rt, *l, 0, 100, 1, 1, 1, 1, {.origin_y = origin_y}, w);
      return out;
    };
    const std::vector<draw::Instance> whole = draw({});
    // On a window's lines: centred on them (a marker), or over the middle of one (a band,
    // which reaches 2 pixels past its own lines).
    const auto on = [&](const draw::Instance& in, const LineWindow& w) {
      const float top = l->line(w.first).top + origin_y, bottom = l->line(w.end - 1).bottom + origin_y;
      const float centre = in.rect.y + in.rect.w / 2;
      if (centre > top && centre < bottom) return true;
      for (std::size_t i = w.first; i < w.end; ++i) {
        const float middle = (l->line(i).top + l->line(i).bottom) / 2 + origin_y;
        if (in.rect.y < middle && middle < in.rect.y + in.rect.w) return true;
      }
      return false;
    };
    std::size_t culled = 0, kept = 0;
    for (const std::size_t size : {1u, 3u, 7u}) {
      for (std::size_t first = 0; first + size <= n; ++first) {
        const LineWindow w{.first = first, .end = first + size};
        SCOPED_TRACE(::testing::Message() << "lines " << first << " to " << first + size);
        std::vector<draw::Instance> want = whole;
        std::erase_if(want, [&](const draw::Instance& in) { return !on(in, w); });
        const std::vector<draw::Instance> got = draw(w);
        EXPECT_EQ(got, want);
        culled += whole.size() - got.size();
        kept += got.size();
      }
    }
    EXPECT_GT(kept, 0u);
    EXPECT_GT(culled, 0u);
    EXPECT_EQ(draw({.first = 4, .end = 4}), std::vector<draw::Instance>{});  // no line: nothing
  }
}

}  // namespace
}  // namespace kelp::text::paint
