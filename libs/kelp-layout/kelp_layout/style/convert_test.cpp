/*
 * Checks that styles survive packing and unpacking, and that a box is present exactly when a case
 * calls for it. Most tests change an element default record, compact it, then look at has_full and
 * at the expanded result. Others compare the fast paths with the setters, or cover cloning,
 * equality between the two forms and scroll content fitting. Checking has_full matters beside the
 * round trip, because a boxed style returns its record unchanged and would hide a packing error.
 */
#include "kelp_layout/style/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace kelp_layout::style {
namespace {

using box_layout::Align;
using box_layout::Display;
using box_layout::Position;
using box_layout::Unit;

// One named change to a default record; the name is printed when an expectation fails.
struct Case {
  std::string name;
  std::function<void(FullStyle&)> write;
};

// The starting record packs without a box, so a box seen in a case comes from that case's write.
FullStyle element_default() { return Style().expand(); }

TEST(StyleConvert, DefaultExpandsToTheElementDefaults) {
  FullStyle f = Style().expand();
  EXPECT_EQ(f.size.width.unit, Unit::Auto);
  EXPECT_EQ(f.size.height.unit, Unit::Auto);
  EXPECT_EQ(f.position, Position::Relative);
  EXPECT_EQ(f.display, Display::Flex);
  EXPECT_EQ(f.flex_direction, box_layout::FlexDirection::Row);
  // The shrink factor is 0 here because the constructor leaves that field at its zero initializer.
  EXPECT_EQ(f.flex_shrink, 0);
  EXPECT_EQ(f.flex_basis.unit, Unit::Auto);
  EXPECT_FALSE(f.align_self.is_set());
  EXPECT_EQ(f.padding.left, Length::points(0));
  // With all bits zero, the size codes mean points and position code 0 means static, unlike the
  // constructor's auto and relative.
  FullStyle zero = Style::zeroed().expand();
  EXPECT_EQ(zero.size.width, Length::points(0));
  EXPECT_EQ(zero.position, Position::Static);
  EXPECT_EQ(zero.display, Display::Flex);
}

TEST(StyleConvert, CompactValuesRoundTripWithoutABox) {
  // Values chosen to fit the packed fields. Gaps and flex factors must be exact in the upper half
  // of a float, as 8.5, 1.5 and 24 are; sizes and paddings keep the whole float, so a padding of
  // 0.1 passes where a gap of 0.1 would not.
  std::vector<Case> cases = {
      {"sizes", [](FullStyle& f) { f.size = {Length::points(10.25f), Length::percent(0.5f)}; f.min_size.width = Length::content(); f.max_size.height = Length::points(-3); }},
      {"paddings", [](FullStyle& f) { f.padding = {Length::points(1), Length::percent(0.1f), Length::points(3), Length::percent(2)}; }},
      {"gaps 8.5 and 12 percent", [](FullStyle& f) { f.gap = {Length::points(8.5f), Length::percent(0.5f)}; }},
      {"flex factors", [](FullStyle& f) { f.flex_grow = 1.5f; f.flex_shrink = 24; f.flex_basis = Length::points(0); }},
      {"flow", [](FullStyle& f) { f.flex_direction = box_layout::FlexDirection::ColumnReverse; f.flex_wrap = box_layout::FlexWrap::WrapReverse; f.overflow_x = box_layout::Overflow::Scroll; f.overflow_y = box_layout::Overflow::Clip; }},
      {"display none absolute", [](FullStyle& f) { f.display = Display::None; f.position = Position::Absolute; }},
      {"display block static", [](FullStyle& f) { f.display = Display::Block; f.position = Position::Static; }},
      {"flow root", [](FullStyle& f) { f.display = Display::FlowRoot; }},
      {"alignments", [](FullStyle& f) { f.align_items = {4, 1}; f.align_self = {8, 2}; f.justify_content = {7, 0}; f.align_content = {0, 2}; }},
      {"align self unset, items unset", [](FullStyle& f) { f.align_self = Align::unset(); f.align_items = Align::unset(); }},
  };
  for (const Case& c : cases) {
    FullStyle f = element_default();
    c.write(f);
    // compact takes its argument by value, so f is copied and still complete for the comparison
    // below.
    Style s = Style::compact(f);
    // Without this check the next one would also pass for a style that was needlessly boxed.
    EXPECT_FALSE(s.has_full()) << c.name;
    EXPECT_EQ(s.expand(), f) << c.name;
  }
}

TEST(StyleConvert, ValuesWithoutACompactFormKeepTheBox) {
  // Each case breaks one rule of compact. Some are close calls: a margin of -0 differs from +0
  // only in the sign bit, an inset of 0 points is not auto, and grid needs the box even with no
  // templates.
  std::vector<Case> cases = {
      {"grid with empty templates", [](FullStyle& f) { f.display = Display::Grid; }},
      {"aspect ratio", [](FullStyle& f) { f.aspect_ratio = 1.5f; }},
      {"margin 4", [](FullStyle& f) { f.margin.left = Length::points(4); }},
      {"margin -0", [](FullStyle& f) { f.margin.top = Length::points(-0.0f); }},
      {"border", [](FullStyle& f) { f.border.bottom = Length::points(1); }},
      {"inset 0", [](FullStyle& f) { f.inset.left = Length::points(0); }},
      {"gap 0.1", [](FullStyle& f) { f.gap.width = Length::points(0.1f); }},
      {"gap 13.3", [](FullStyle& f) { f.gap.height = Length::points(13.3f); }},
      {"grow 0.3", [](FullStyle& f) { f.flex_grow = 0.3f; }},
      {"shrink 0.1", [](FullStyle& f) { f.flex_shrink = 0.1f; }},
      {"basis 10", [](FullStyle& f) { f.flex_basis = Length::points(10); }},
      {"position fixed", [](FullStyle& f) { f.position = Position::Fixed; }},
      {"size in fr", [](FullStyle& f) { f.size.width = Length::fr(1); }},
      {"padding auto", [](FullStyle& f) { f.padding.top = Length::auto_(); }},
      {"scrollbar width", [](FullStyle& f) { f.scrollbar_width = 6; }},
      {"grid placement", [](FullStyle& f) { f.grid_row.start = box_layout::GridLine::line(2); }},
      {"box sizing", [](FullStyle& f) { f.box_sizing = box_layout::BoxSizing::ContentBox; }},
      {"justify items", [](FullStyle& f) { f.justify_items = Align::of(4); }},
  };
  for (const Case& c : cases) {
    FullStyle f = element_default();
    c.write(f);
    Style s = Style::compact(f);
    EXPECT_TRUE(s.has_full()) << c.name;
    EXPECT_EQ(s.expand(), f) << c.name;
  }
}

// A boxed style must still answer display_code and position_code from its packed fields, so these
// are checked without expanding.
TEST(StyleConvert, CompactFieldsAreWrittenInBothForms) {
  FullStyle f = element_default();
  f.display = Display::Grid;
  f.position = Position::Absolute;
  f.overflow_y = box_layout::Overflow::Hidden;
  Style s = Style::compact(f);
  ASSERT_TRUE(s.has_full());
  EXPECT_EQ(s.display_code(), 2);
  EXPECT_EQ(s.position_code(), 2);
  // Overflow y is in the top two bits of flow, so the shift alone isolates it.
  EXPECT_EQ(s.flow >> 6, 2);
  f.position = Position::Fixed;
  // Fixed lies above the positions that pack, so its code is the catch-all 3.
  EXPECT_EQ(Style::compact(f).position_code(), 3);
}

TEST(StyleConvert, DisplayCodesDecodeAsTheTableSays) {
  const Display expected[8] = {Display::Flex, Display::Block, Display::Grid, Display::FlowRoot,
                               Display::None, Display::None, Display::None, Display::None};
  // Runs through all eight three-bit values, including 5 to 7, which compact doesn't write; they
  // must decode as none.
  for (std::uint8_t code = 0; code < 8; ++code) {
    Style s;
    // Replaces the low three bits alone, so the position code stays as constructed.
    s.mode = static_cast<std::uint8_t>((s.mode & ~7) | code);
    EXPECT_EQ(s.expand().display, expected[code]) << int(code);
  }
}

TEST(StyleConvert, StoredAlignmentBytesReadBackClamped) {
  Style s;
  // Written straight into the field, because align_fits would send such an alignment to the box.
  // On reading, 12 becomes 9 and 3 becomes 2.
  s.align_items = 0x3c;  // keyword 12, modifier 3
  FullStyle f = s.expand();
  EXPECT_EQ(f.align_items, (Align{9, 2}));
  EXPECT_FALSE(f.align_self.is_set());
}

// One style is taken back and forth between the forms, which shows that the box depends on the
// current values and not on earlier ones.
TEST(StyleConvert, SettersMoveBetweenForms) {
  Style s;
  s.set_gap_xy(8, 8);
  EXPECT_FALSE(s.has_full());
  // 8 is 0x41000000 and fits in the upper half; 8.3 has low bits set and needs the box.
  s.set_gap_xy(8.3f, 8.3f);
  EXPECT_TRUE(s.has_full());
  s.set_gap_xy(8, 8);
  EXPECT_FALSE(s.has_full());
  EXPECT_EQ(s.expand().gap.width, Length::points(8));

  s.set_margin_left(4);
  EXPECT_TRUE(s.has_full());
  // The margin was the one value without a packed form, so returning it to zero drops the box.
  s.set_margin_left(0);
  EXPECT_FALSE(s.has_full());

  s.set_flex(1);
  EXPECT_FALSE(s.has_full());
  FullStyle f = s.expand();
  EXPECT_EQ(f.flex_grow, 1);
  EXPECT_EQ(f.flex_shrink, 1);
  EXPECT_EQ(f.flex_basis, Length::points(0));
  s.set_flex(0.3f);
  EXPECT_TRUE(s.has_full());
  EXPECT_FLOAT_EQ(s.expand().flex_grow, 0.3f);

  Style g;
  // A count of 0 is raised to 1, so the template still has one repeated track.
  g.set_grid_columns(0);
  ASSERT_TRUE(g.has_full());
  ASSERT_EQ(g.full->grid_template_columns.size(), 1u);
  EXPECT_EQ(g.full->grid_template_columns[0].count, 1);
  EXPECT_EQ(g.full->grid_template_columns[0].tracks[0].max, Length::fr(1));

  // Setters whose values have no packed field, each tried on a fresh style so that no box is left
  // over from the one before.
  for (auto keep : {std::function<void(Style&)>([](Style& x) { x.set_border_widths(0, 1, 0, 0); }),
                    std::function<void(Style&)>([](Style& x) { x.set_aspect_ratio(2); }),
                    std::function<void(Style&)>([](Style& x) { x.set_grid_cell(3); }),
                    std::function<void(Style&)>([](Style& x) { x.set_absolute(Length::points(1), Length::auto_(), Length::auto_(), Length::auto_()); })}) {
    Style x;
    keep(x);
    EXPECT_TRUE(x.has_full());
  }
}

// Runs the fast function and its setter from the same start and requires the same form and the
// same content, not just an equal expansion.
TEST(StyleConvert, FastPathsGiveExactlyTheSettersResult) {
  struct Path {
    std::string name;
    std::function<void(Style&)> fast;
    std::function<void(Style&)> slow;
  };
  std::vector<Path> paths = {
      {"width points", [](Style& s) { build_width(s, Length::points(120)); }, [](Style& s) { s.set_width(Length::points(120)); }},
      {"width percent", [](Style& s) { build_width(s, Length::percent(0.25f)); }, [](Style& s) { s.set_width(Length::percent(0.25f)); }},
      {"width auto", [](Style& s) { build_width(s, Length::auto_()); }, [](Style& s) { s.set_width(Length::auto_()); }},
      {"height points", [](Style& s) { build_height(s, Length::points(7.5f)); }, [](Style& s) { s.set_height(Length::points(7.5f)); }},
      {"padding", [](Style& s) { build_padding(s, 6); }, [](Style& s) { s.set_padding(Length::points(6)); }},
      {"gap 8", [](Style& s) { build_gap(s, 8); }, [](Style& s) { s.set_gap_xy(8, 8); }},
      {"gap 0.1", [](Style& s) { build_gap(s, 0.1f); }, [](Style& s) { s.set_gap_xy(0.1f, 0.1f); }},
      {"flex 2", [](Style& s) { build_flex(s, 2); }, [](Style& s) { s.set_flex(2); }},
      {"flex 0.3", [](Style& s) { build_flex(s, 0.3f); }, [](Style& s) { s.set_flex(0.3f); }},
      {"margin zero", [](Style& s) { build_margin_zero(s); }, [](Style& s) { s.set_margin_x(Length::points(0)); s.set_margin_y(Length::points(0)); }},
      {"absolute", [](Style& s) { build_absolute(s); }, [](Style& s) { FullStyle f = s.expand(); s.set_absolute(f.inset.left, f.inset.right, f.inset.top, f.inset.bottom); }},
  };
  // The three starts reach different branches. The second is packed but has percent paddings and a
  // content width, so old kind bits that were not cleared would show; the third has a margin and
  // so a box, which sends the fast functions to the setters.
  std::vector<std::function<Style()>> starts = {
      [] { return Style(); },
      [] { Style s; s.set_padding(Length::percent(0.5f)); s.set_gap_xy(0, 0); s.set_width(Length::content()); return s; },
      [] { Style s; s.set_margin_top(3); return s; },
  };
  for (const Path& p : paths) {
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // Built twice, since a Style can't be copied and each path changes its own.
      Style a = starts[i](), b = starts[i]();
      p.fast(a);
      p.slow(b);
      EXPECT_EQ(a.has_full(), b.has_full()) << p.name << " from start " << i;
      // Packed results are compared bit by bit, which also catches differences in kind and mode
      // bits.
      EXPECT_TRUE(a.has_full() ? *a.full == *b.full : a.compact_fields_equal(b)) << p.name << " from start " << i;
    }
  }
}

// Changing the clone's box must not reach the original, which would happen if both shared one
// record. The second half checks that a packed style is copied bit for bit.
TEST(StyleConvert, CloneIsIndependent) {
  Style a;
  a.set_margin_left(4);
  Style b = a.clone();
  b.full->margin.left = Length::points(9);
  EXPECT_EQ(a.full->margin.left, Length::points(4));
  Style c;
  c.set_width(Length::points(5));
  Style d = c.clone();
  EXPECT_TRUE(c.compact_fields_equal(d));
}

TEST(StyleConvert, EqualityAcrossForms) {
  Style compact;
  compact.set_width(Length::points(10));
  Style boxed = compact.clone();
  // The box is added by hand, because a setter would compact this style and leave none.
  boxed.full = std::make_unique<FullStyle>(compact.expand());
  EXPECT_TRUE(boxed.equals(compact));
  EXPECT_TRUE(compact.equals(boxed));
  // The packed fields of both styles still agree here; the difference is in the box alone, and
  // equals has to see it.
  boxed.full->margin.left = Length::points(1);
  EXPECT_FALSE(boxed.equals(compact));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  Style n1, n2;
  // A NaN margin is not +0 points, so both styles are boxed and compare as records. A NaN width
  // packs, since the width field keeps the whole float.
  n1.set_margin_left(nan);
  n2.set_margin_left(nan);
  EXPECT_FALSE(n1.equals(n2));  // boxed NaN is never equal
  Style c1, c2;
  build_width(c1, Length::points(nan));
  build_width(c2, Length::points(nan));
  EXPECT_TRUE(c1.equals(c2));  // compact fields compare bit for bit
}

TEST(StyleConvert, FitScrollContent) {
  struct FitCase {
    std::string name;
    Length width, min_width;
    Length want_width, want_min;
  };
  // Auto and full width become content width. The second row has a minimum in points, which must
  // be kept, while the last two keep their width and so their auto minimum.
  std::vector<FitCase> cases = {
      {"auto", Length::auto_(), Length::auto_(), Length::content(), Length::percent(1)},
      {"100 percent", Length::percent(1), Length::points(5), Length::content(), Length::points(5)},
      {"fixed", Length::points(300), Length::auto_(), Length::points(300), Length::auto_()},
      {"half", Length::percent(0.5f), Length::auto_(), Length::percent(0.5f), Length::auto_()},
  };
  for (const FitCase& c : cases) {
    // The margin adds a box without touching a value checked below, so both forms go through the
    // same expectations.
    for (bool with_box : {false, true}) {
      Style s;
      s.set_width(c.width);
      s.set_min_width(c.min_width);
      // Sets shrink to 1 first, so the 0 expected later can only come from fit_scroll_content.
      s.set_flex(1);
      if (with_box) s.set_margin_left(2);
      s.fit_scroll_content(true);
      FullStyle f = s.expand();
      EXPECT_EQ(f.size.width, c.want_width) << c.name;
      EXPECT_EQ(f.min_size.width, c.want_min) << c.name;
      EXPECT_EQ(f.flex_shrink, 0) << c.name;
      EXPECT_EQ(f.align_self, (Align{3, 0})) << c.name;
    }
  }
  // An alignment that is already set wins over align_end.
  Style set;
  FullStyle f = set.expand();
  f.align_self = Align::of(4);
  Style s = Style::compact(f);
  s.fit_scroll_content(true);
  EXPECT_EQ(s.expand().align_self, Align::of(4));
  // Without align_end, an unset alignment stays unset.
  Style off;
  off.fit_scroll_content(false);
  EXPECT_FALSE(off.expand().align_self.is_set());
}

}  // namespace
}  // namespace kelp_layout::style
