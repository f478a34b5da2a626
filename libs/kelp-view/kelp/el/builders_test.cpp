// Layout, border, decoration and control builders, and the composite builders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelp/el/composites.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"

namespace kelp::el {
namespace {

using kelp_layout::style::FullStyle;

// Each builder's fast path gives exactly what the style setter gives.
TEST(Builders, FastPathsMatchTheSetters) {
  struct Case {
    const char* name;
    // Both members are plain function pointers, so the lambdas in the table must stay without
    // captures; the values they use are written out in each row.
    El (*build)();
    void (*set)(Style&);
  };
  const Case cases[] = {
      {"width", [] { return El::group().width(30); }, [](Style& s) { s.set_width(Length::points(30)); }},
      {"height", [] { return El::group().height(20); }, [](Style& s) { s.set_height(Length::points(20)); }},
      {"width percent", [] { return El::group().width_percent(0.5f); },
       [](Style& s) { s.set_width(Length::percent(0.5f)); }},
      {"min width", [] { return El::group().min_width(22); }, [](Style& s) { s.set_min_width(Length::points(22)); }},
      {"padding left", [] { return El::group().padding_left(6); }, [](Style& s) { s.set_padding_left(6); }},
      {"padding x", [] { return El::group().padding_x(6); },
       [](Style& s) {
         // The x padding has to equal two separate side setters, which shows that it touches left
         // and right and nothing else.
         s.set_padding_left(6);
         s.set_padding_right(6);
       }},
      {"gap 8", [] { return El::group().gap(8); }, [](Style& s) { s.set_gap_xy(8, 8); }},
      {"gap 8.3", [] { return El::group().gap(8.3f); }, [](Style& s) { s.set_gap_xy(8.3f, 8.3f); }},
      {"flex 1", [] { return El::group().flex(1); }, [](Style& s) { s.set_flex(1); }},
      {"flex 0.3", [] { return El::group().flex(0.3f); }, [](Style& s) { s.set_flex(0.3f); }},
      {"absolute, no insets", [] { return El::group().absolute({}, {}, {}, {}); },
       [](Style& s) { s.set_absolute(Length::auto_(), Length::auto_(), Length::auto_(), Length::auto_()); }},
      {"absolute left 5 top 7", [] { return El::group().absolute(5, 7, {}, {}); },
       [](Style& s) { s.set_absolute(Length::points(5), Length::auto_(), Length::points(7), Length::auto_()); }},
      {"margin right 4", [] { return El::group().margin_right(4); }, [](Style& s) { s.set_margin_right(4); }},
      {"margin top -2", [] { return El::group().margin_top(-2); }, [](Style& s) { s.set_margin_top(-2); }},
      {"max width 480", [] { return El::group().max_width(480); }, [](Style& s) { s.set_max_width(Length::points(480)); }},
      {"max width after a margin", [] { return El::group().margin_top(3).max_width(480); },
       [](Style& s) {
         // The setter repeats the builder's order, margin before width, so both sides reach the
         // width with a margin already in the style.
         s.set_margin_top(3);
         s.set_max_width(Length::points(480));
       }},
      {"flex wrap", [] { return El::group().flex_wrap(FlexWrap::Wrap); },
       [](Style& s) {
         // The expected style is made the long way here: expand to the full form, change one
         // field, then compact again. The builder must end with the same values and in the same
         // form as that round trip.
         FullStyle f = s.expand();
         f.flex_wrap = FlexWrap::Wrap;
         s = Style::compact(std::move(f));
       }},
      {"flex wrap after a margin", [] { return El::group().margin_top(3).flex_wrap(FlexWrap::Wrap); },
       [](Style& s) {
         s.set_margin_top(3);
         FullStyle f = s.expand();
         f.flex_wrap = FlexWrap::Wrap;
         s = Style::compact(std::move(f));
       }},
      {"grid columns 0", [] { return El::group().grid_columns(0); }, [](Style& s) { s.set_grid_columns(1); }},
  };
  for (const Case& c : cases) {
    // A default Style is the starting point, so these comparisons also rely on El::group()
    // starting from default style values.
    Style expected;
    c.set(expected);
    const El el = c.build();
    EXPECT_TRUE(el.style().equals(expected)) << c.name;
    // Equal values are not enough: the builder must also end in the same form, compact or full, as
    // the setter did.
    EXPECT_EQ(el.style().has_full(), expected.has_full()) << c.name;
  }
}

TEST(Builders, CompactFormIsKeptWhereItFits) {
  // A gap of 8 fits the compact form and 8.3 does not. The full form is not permanent either:
  // setting 8 after 8.3 brings the style back to compact.
  EXPECT_FALSE(El::group().gap(8).style().has_full());
  EXPECT_TRUE(El::group().gap(8.3f).style().has_full());
  EXPECT_FALSE(El::group().gap(8.3f).gap(8).style().has_full());
  EXPECT_TRUE(El::group().margin_right(4).style().has_full());
  // Zero margin on a compact style leaves the style as it was.
  EXPECT_TRUE(El::group().margin_right(0).style().compact_fields_equal(El::group().style()));
  // Only the position changes when no inset is given.
  const El abs = El::group().absolute({}, {}, {}, {});
  EXPECT_EQ(abs.style().position_code(), 2);
  EXPECT_EQ(abs.style().kinds, El::group().style().kinds);
  EXPECT_EQ(abs.style().flow, El::group().style().flow);
}

TEST(Builders, BorderSides) {
  const Color c{1, 0, 0, 1};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::array<float, 4> widths;  // top, right, bottom, left
    // The single width kept in the paint record is the greatest usable side: 1, 2, 1, 2 gives 2,
    // and NaN, 3, -1, 0 gives 3.
    float border_width;
    // Only uneven sides need a decoration on a fresh group. In the last row NaN, -1 and infinity
    // all count as 0, so the four sides are equal and no decoration is made.
    bool decoration;
    // Read only where a decoration is expected. Unusable widths are stored as 0, so NaN, 3, -1, 0
    // becomes 0, 3, 0, 0.
    std::array<float, 4> stored;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 1, false, {}},
      {{1, 2, 1, 2}, 2, true, {1, 2, 1, 2}},
      {{nan, 3, -1, 0}, 3, true, {0, 3, 0, 0}},
      {{nan, -1, 0, std::numeric_limits<float>::infinity()}, 0, false, {}},
  };
  for (const Case& k : cases) {
    const auto& w = k.widths;
    const El el = El::group().border_sides(w[0], w[1], w[2], w[3], c);
    EXPECT_EQ(el.paint().border_width, k.border_width);
    EXPECT_EQ(el.paint().border_color, c);
    // An assertion that stops the test, because the lines after it dereference the decoration.
    ASSERT_EQ(el.decoration() != nullptr, k.decoration) << k.border_width;
    if (k.decoration) {
      EXPECT_TRUE(el.decoration()->per_side);
      EXPECT_EQ(el.decoration()->side_widths, k.stored);
    }
  }
  // Equal widths over an existing decoration: uniform, dash cleared, widths kept.
  El dashed = El::group().border_sides(1, 2, 1, 2, c);
  dashed.decor_mut().border_dash = std::array<float, 4>{2, 2, 0, 0};
  // The builders consume an rvalue and return the element, so the result is assigned back before
  // the variable is read again.
  dashed = std::move(dashed).border_sides(3, 3, 3, 3, c);
  EXPECT_FALSE(dashed.decoration()->per_side);
  EXPECT_FALSE(dashed.decoration()->border_dash);
  // The stored sides follow the new width, 3 each, instead of staying at 1, 2, 1, 2 while per_side
  // is off.
  EXPECT_EQ(dashed.decoration()->side_widths, (std::array<float, 4>{3, 3, 3, 3}));
}

TEST(Builders, BorderClearsDashOnlyOnAnExistingDecoration) {
  // Sides of 1 and 2 differ, so the decoration exists with per_side set before the dash is added.
  El el = El::group().border_sides(1, 2, 1, 2, Color{});
  el.decor_mut().border_dash = std::array<float, 4>{1, 1, 0, 0};
  // The copy holds the same decoration record as `el`, so border() has to write to a record of its
  // own; a write in place would turn per_side off here too.
  const El shared = el;
  el = std::move(el).border(2, Color{0, 1, 0, 1});
  EXPECT_FALSE(el.decoration()->per_side);
  EXPECT_FALSE(el.decoration()->border_dash);
  EXPECT_TRUE(shared.decoration()->per_side);  // the other holder keeps its record
  EXPECT_EQ(el.paint().border_width, 2.0f);
}

// A uniform clip radius replaces explicit clip corners; explicit corners leave the
// clip flag as it is.
TEST(Builders, ClipRadiusAndExplicitClipCorners) {
  // The flag stays false, yet such an element still clips its children: clips_children() accepts
  // either the flag or explicit corners.
  const El explicit_only = El::group().clip_radii({1, 2, 3, 4});
  EXPECT_FALSE(explicit_only.decoration()->clip);
  EXPECT_EQ(explicit_only.decoration()->clip_radii, (std::array<float, 4>{1, 2, 3, 4}));

  // Order matters: clip(6) comes last, so it sets the flag and the radius and removes the corners
  // 1, 2, 3, 4 given before it.
  const El uniform = El::group().clip_radii({1, 2, 3, 4}).clip(6);
  EXPECT_TRUE(uniform.decoration()->clip);
  EXPECT_EQ(uniform.decoration()->clip_radius, 6.0f);
  EXPECT_FALSE(uniform.decoration()->clip_radii);
}

TEST(Builders, Shape) {
  const Stroke line{{{0, 0}, {4, 4}}, Color{1, 1, 1, 1}, 2};
  El el = El::group().shape({line});
  ASSERT_TRUE(el.decoration()->shape);
  EXPECT_EQ(el.decoration()->shape->items.size(), 1u);
  // An empty stroke list removes the shape but not the decoration record that held it, hence the
  // two separate checks.
  el = std::move(el).shape(std::vector<Stroke>{});
  ASSERT_TRUE(el.decoration());
  EXPECT_FALSE(el.decoration()->shape);
}

TEST(Builders, ControlRecord) {
  const Color ring{0, 0, 1, 1};
  // element_flag(true) makes a control record and disables the element, while element_flag(false)
  // on a fresh group makes no record at all.
  EXPECT_EQ(El::group().element_flag(true).control()->focusable, 0);
  EXPECT_TRUE(El::group().element_flag(true).disabled());
  EXPECT_FALSE(El::group().element_flag(false).control());
  // Disabling wins over an earlier interaction_flag(true) and takes focusable back to 0; passing
  // false leaves it at 1.
  EXPECT_EQ(El::group().interaction_flag(true).element_flag(true).control()->focusable, 0);
  EXPECT_EQ(El::group().interaction_flag(true).element_flag(false).control()->focusable, 1);

  // interaction_values() and focus_ring_within() both take a ring, but only the second sets
  // ring_within.
  const El values = El::group().interaction_values(ring, 2, 1);
  EXPECT_EQ(values.control()->focus_ring, (FocusRing{ring, 2, 1}));
  EXPECT_EQ(values.control()->ring_within, 0);
  const El within = El::group().focus_ring_within(ring, 1, 0);
  EXPECT_EQ(within.control()->ring_within, 1);
  // interaction_flag_pair() undoes the earlier ring: the ring is removed, ring_within returns to 0
  // and ring_flag is set in their place.
  const El pair = El::group().focus_ring_within(ring, 1, 0).interaction_flag_pair();
  EXPECT_FALSE(pair.control()->focus_ring);
  EXPECT_EQ(pair.control()->ring_within, 0);
  EXPECT_EQ(pair.control()->ring_flag, 1);

  // Four builders write to one control record in a row; each must keep what the ones before it
  // stored.
  const El misc = El::group().composite().control_byte(ControlState::Focus).interaction_value({7, 9}).track_focus_within();
  EXPECT_EQ(misc.control()->composite, 1);
  EXPECT_EQ(misc.control()->value_byte, ControlState::Focus);
  EXPECT_EQ(misc.control()->value, (ControlValue{7, 9}));
  EXPECT_EQ(misc.control()->focus_within, 1);

  const El acting = El::group().interaction_key("row-menu-7-trigger");
  EXPECT_EQ(acting.control()->text, "row-menu-7-trigger");
}

TEST(Builders, AFloatingLayerMarksTheElementAndItsDecoration) {
  const El plain = El::group();
  EXPECT_FALSE(plain.flags().floating_layer);
  // A group has no decoration until something needs one, so the record found below was made by
  // floating_layer() itself.
  EXPECT_EQ(plain.decoration(), nullptr);
  const El floating = El::group().floating_layer();
  EXPECT_TRUE(floating.flags().floating_layer);
  ASSERT_NE(floating.decoration(), nullptr);
  EXPECT_TRUE(floating.decoration()->floating_layer);
}

// Stands in as the state type that handlers take first. The handlers are stored and never called
// here, so it needs no members.
struct App {};

TEST(Builders, OnKeyUpWritesOnlyItsOwnCopy) {
  El a = El::group().interaction_flag(true);
  // `b` shares the control record with `a` at this point. on_key_up() must copy it before writing,
  // and the copy must carry over focusable, which is checked last.
  const El b = a;
  a = std::move(a).on_key_up([](App&, const KeyEvent&, Tx&) { return true; });
  EXPECT_TRUE(a.control()->on_key_up);
  EXPECT_FALSE(b.control()->on_key_up);
  EXPECT_EQ(a.control()->focusable, 1);

  // With no record to start from, one is made with defaults: the key-up handler is set, while
  // on_key, focusable and the ring stay unset.
  const El fresh = El::group().on_key_up([](App&, const KeyEvent&, Tx&) { return false; });
  const ControlRecord& r = *fresh.control();
  EXPECT_TRUE(r.on_key_up);
  EXPECT_FALSE(r.on_key);
  EXPECT_EQ(r.focusable, 0);
  EXPECT_FALSE(r.focus_ring);

  // Replacing the handler releases the callable the slot held.
  auto token = std::make_shared<int>(0);
  El c = El::group().on_key_up([token](App&, const KeyEvent&, Tx&) { return true; });
  // One count is the local pointer and the other is the copy captured by the stored handler.
  EXPECT_EQ(token.use_count(), 2);
  c = std::move(c).on_key_up([](App&, const KeyEvent&, Tx&) { return false; });
  // Back to the local pointer alone; a handler still held somewhere in the element would keep the
  // count at 2.
  EXPECT_EQ(token.use_count(), 1);
}

TEST(Builders, HandlerOption) {
  auto noop = [](App&, Tx&) {};
  // The option only changes an existing dismiss handler. It makes no handlers record on a plain
  // group, and adds no dismiss entry to a record that holds just a press handler.
  EXPECT_FALSE(El::group().handler_option(DismissFlag::OutsidePress).handlers_record());
  EXPECT_FALSE(El::group().on_press(noop).handler_option(DismissFlag::OutsidePress).handlers().on_dismiss);
  const El layer = El::group().on_dismiss(DismissFlag::Off, noop);
  // Works on an explicit copy, because the builder consumes its element and `layer` is read again
  // afterwards to show that its own flag is still Off.
  const El changed = El(layer).handler_option(DismissFlag::OutsidePress);
  EXPECT_EQ(changed.handlers().on_dismiss->dismiss_flag, DismissFlag::OutsidePress);
  EXPECT_EQ(layer.handlers().on_dismiss->dismiss_flag, DismissFlag::Off);
}

TEST(Composites, ScrollLines) {
  struct Case {
    float line_height;
    std::uint32_t min, max;
    // Heights are line counts times line height: 3 lines of 20 give 60. A negative line height
    // falls back as 0 does, so one line is 1.25 x 13 = 16.25.
    float min_height, max_height;
  };
  const Case cases[] = {
      {20, 0, 3, 20, 60},       // min 0 counts as 1
      {20, 4, 2, 80, 80},       // max below min: min for both
      {0, 2, 2, 32.5f, 32.5f},  // unset line height: 1.25 x 13
      {-3, 1, 1, 16.25f, 16.25f},
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.line_height = c.line_height;
    const El area = El::scroll_lines(El::text("t").text_style(style), c.min, c.max);
    EXPECT_EQ(*area.key(), "scroll");
    EXPECT_EQ(area.style().min_height, c.min_height);
    EXPECT_EQ(area.style().max_height, c.max_height);
    const auto full = area.style().expand();
    EXPECT_EQ(full.flex_direction, FlexDirection::Column);
    EXPECT_EQ(full.overflow_x, Overflow::Hidden);
    EXPECT_EQ(full.overflow_y, Overflow::Scroll);
    EXPECT_EQ(full.size.width, Length::percent(1.0f));
    // A minimum width of 0 together with a shrink factor of 1 lets the area become narrower than
    // its content.
    EXPECT_EQ(full.min_size.width, Length::points(0));
    EXPECT_EQ(full.flex_shrink, 1.0f);
    EXPECT_EQ(area.children().size(), 1u);
  }
  const El field = El::scroll_lines(El::text_input(EditState::from_text("x"), TextStyle{}), 1, 3);
  // A text input is also told that it sits in a scrolling area, through a mark on its own edit
  // record.
  EXPECT_EQ(field.children()[0].edit()->scrolled, 1);
  // A plain group gives no text to measure lines by, so no maximum height is set, although 3 lines
  // were asked for.
  EXPECT_EQ(El::scroll_lines(El::group(), 1, 3).style().max_height, 0.0f);
}

TEST(Composites, LinkTargetNormalisation) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTPS://Example.COM/A", "https://example.com/a"},
      {" java\tscript:alert(1)", "javascript:alert(1)"},
      {"ma\x01il\u00a0to:x@Y.z", "mailto:x@y.z"},
      {"h\u2003ttp://\u00c9", "http://\u00c9"},  // only A to Z are lower-cased
  };
  // Spaces and control characters go wherever they stand, not just at the ends: the tab inside
  // "javascript", the control character and no-break space inside "mailto:", and the em space
  // inside "http".
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_link_target(in), out) << in;
}

}  // namespace
}  // namespace kelp::el
