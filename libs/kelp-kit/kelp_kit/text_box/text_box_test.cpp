/*
 * Checks the single-line field by building it with TextBox::view and inspecting the returned tree,
 * with no window or event loop. Small helpers walk from the frame to its row and input, find a
 * frame child by key, and make modifiers that leave a visible mark. Most tests are tables of
 * configs with expected values, and they stream the case's inputs into the failure message so that
 * a failing row can be told apart. Expected colours are read from the theme, while sizes are
 * written out as numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kelp/el/paint.h"
#include "kelp_kit/text_box/text_box.h"
#include "kelp_kit/theme/blend.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;
using FullStyle = kelp_layout::style::FullStyle;

// The modifier writes `label` into the element's description, so a test can tell whether it ran by
// reading the description back.
Modifiers text_box_test_marking(std::string label) {
  Modifiers m;
  m.emplace_back([label = std::move(label)](El el) { return std::move(el).description(label); });
  return m;
}

// These two return references into `frame`, which must outlive them. The input is at index 1 of
// the row because the leading slot comes first, icon or not.
const El& text_box_test_row(const El& frame) { return frame.children().at(0); }
const El& text_box_test_input(const El& frame) { return text_box_test_row(frame).children().at(1); }

// Looks at direct children only and returns null when no key matches. The pointer refers into
// `frame`, so it is valid only while the frame is.
const El* text_box_test_keyed(const El& frame, std::string_view key) {
  for (const El& c : frame.children()) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

EditState text_box_test_edit(std::string_view text, bool secure = false, bool focused = false) {
  EditState s = EditState::from_text(text);
  s.secure = secure;
  s.focused = focused;
  return s;
}

TEST(KitTextBoxTest, TheTreeIsAFrameAroundARowOfLeadingSlotAndInput) {
  const KitTheme theme = KitTheme::base(false);
  // Both variants must give the same tree shape; only the leading slot's content differs.
  for (const bool icon : {false, true}) {
    const El frame = TextBox::view(
        {.trailing = El::group().key("count"),
         .placeholder = "Search",
         .leading_icon = icon ? theme.icons.icon_search : nullptr},
        theme);
    EXPECT_EQ(frame.role(), "textbox");
    EXPECT_FALSE(frame.key().has_value());
    const FullStyle fs = frame.style().expand();
    EXPECT_EQ(fs.size.width, Length::percent(1));
    EXPECT_EQ(fs.padding.right, Length::points(8));
    EXPECT_EQ(fs.gap.width, Length::points(8));
    // Neither `copyable` nor `clearable` is set, so there is no action button and the trailing
    // group is the last child.
    ASSERT_EQ(frame.children().size(), 2u);
    const El& row = text_box_test_row(frame);
    EXPECT_EQ(row.key(), "value");
    const FullStyle rs = row.style().expand();
    EXPECT_EQ(rs.flex_grow, 1);
    // A basis of zero makes the row take its width from the free space and not from the length of
    // its text.
    EXPECT_EQ(rs.flex_basis, Length::points(0));
    EXPECT_EQ(rs.gap.width, Length::points(6));
    EXPECT_EQ(row.decoration()->point, (std::array<float, 2>{0, 0}));
    const El& leading = row.children().at(0);
    if (icon) {
      EXPECT_EQ(leading.key(), "leading");
      EXPECT_TRUE(leading.hidden_from_access());
      EXPECT_EQ(leading.style().expand().padding.left, Length::points(8));
      const El& glyph = leading.children().at(0);
      // Compared by address: the element points at the icon's drawing and holds no copy, so the
      // drawing must outlive the tree.
      EXPECT_EQ(glyph.decoration()->icon, &theme.icons.icon_search->drawing);
      EXPECT_EQ(glyph.decoration()->icon_tint, theme.colors.icon_muted);
      EXPECT_EQ(glyph.style().expand().size.width, Length::points(16));
    } else {
      EXPECT_FALSE(leading.key().has_value());
      // The 2-point spacer plus the row's gap of 6 puts the text 8 points from the frame's edge.
      EXPECT_EQ(leading.style().expand().size.width, Length::points(2));
    }
    const El& input = text_box_test_input(frame);
    EXPECT_EQ(input.role(), "textbox");
    EXPECT_EQ(input.key(), "input");
    EXPECT_EQ(input.edit()->placeholder, "Search");
    EXPECT_EQ(input.edit()->single_line, 1);
    const El& trailing = frame.children()[1];
    EXPECT_EQ(trailing.key(), "trailing");
    EXPECT_EQ(trailing.style().expand().align_self, box_layout::Align::of(kelp::el::item_align::center));
    EXPECT_EQ(trailing.children().at(0).key(), "count");
  }
}

TEST(KitTextBoxTest, HeightFollowsLineHeightMinimumAndLargeFlag) {
  const KitTheme theme = KitTheme::base(false);
  // With no line height, the height comes from the font size: 1.25 × 20 + 12 = 37.
  TextStyle unset = theme.text_styles.body_tight;
  unset.line_height = 0;
  unset.size = 20;
  // The size has to be NaN as well, because a NaN line height alone would fall back to 1.25 times
  // a usable size.
  TextStyle nan_line = theme.text_styles.body_tight;
  nan_line.line_height = std::nanf("");
  nan_line.size = std::nanf("");
  // The theme's default style has a line height of 16, so the plain field is 16 + 12 = 28 high and
  // the large one is held at 32. A minimum of 20 replaces that default, while a minimum of 12 is
  // raised to the 16 the line needs. With a NaN line the given minimum is used as it is.
  const struct {
    std::optional<TextStyle> style;
    std::optional<float> min_height;
    bool large;
    float height;
  } cases[] = {
      {std::nullopt, std::nullopt, false, 28},
      {std::nullopt, std::nullopt, true, 32},
      {std::nullopt, 20.0f, false, 20},
      {std::nullopt, 12.0f, false, 16},
      {unset, std::nullopt, false, 37},
      {nan_line, 22.0f, false, 22},
  };
  for (const auto& k : cases) {
    const El frame = TextBox::view({.style = k.style, .min_height = k.min_height, .large = k.large}, theme);
    EXPECT_EQ(frame.style().expand().size.height, Length::points(k.height)) << k.height;
  }
}

TEST(KitTextBoxTest, LabelTextFallsBackToThePlaceholder) {
  const KitTheme theme = KitTheme::base(false);
  // An empty label counts as absent, so the second and third rows read the same. With neither
  // label nor placeholder the element has no label at all, not an empty one.
  const struct {
    std::optional<std::string> label;
    std::string placeholder;
    std::optional<std::string> read;
  } cases[] = {
      {std::nullopt, "", std::nullopt},
      {"", "Search transcripts", "Search transcripts"},
      {std::nullopt, "Search transcripts", "Search transcripts"},
      {"Find", "Search transcripts", "Find"},
  };
  for (const auto& k : cases) {
    // `input` must be a copy and not a reference, because the frame it comes from is a temporary
    // that is destroyed at the end of this statement.
    const El input = text_box_test_input(TextBox::view({.placeholder = k.placeholder, .label = k.label}, theme));
    EXPECT_EQ(input.label(), k.read);
    // The placeholder is not repeated in the description when it already serves as the label.
    EXPECT_EQ(input.visual()->access.extras->description, "");
  }
}

TEST(KitTextBoxTest, TheActionButtonIsClearOverCopyAndNeverCopyForSecureText) {
  const KitTheme theme = KitTheme::base(false);
  // Secure text loses the Copy button but keeps Clear, and Clear replaces Copy when both are asked
  // for. An absent label marks the rows where no button may exist; their other expected values are
  // not read.
  const struct {
    bool secure, copyable, clearable;
    std::optional<std::string> label;
    float side, radius, margin_right;
    const KitIcon* icon;
  } cases[] = {
      {false, false, false, std::nullopt, 0, 0, 0, nullptr},
      {false, true, false, "Copy", 20, 4, 0, theme.icons.icon_copy},
      {true, true, false, std::nullopt, 0, 0, 0, nullptr},
      {true, false, true, "Clear", 28, 6, -8, theme.icons.icon_clear},
      {false, true, true, "Clear", 28, 6, -8, theme.icons.icon_clear},
  };
  for (const auto& k : cases) {
    const El frame = TextBox::view({.edit = text_box_test_edit("secret", k.secure),
                                    .action_modifiers = text_box_test_marking("acted"),
                                    .copyable = k.copyable,
                                    .clearable = k.clearable},
                                   theme);
    const El* action = text_box_test_keyed(frame, "action");
    ASSERT_EQ(action != nullptr, k.label.has_value()) << k.secure << k.copyable << k.clearable;
    // The rows without a button are done once its absence is confirmed.
    if (!action) continue;
    EXPECT_EQ(action->role(), "button");
    EXPECT_EQ(action->label(), k.label);
    const FullStyle s = action->style().expand();
    EXPECT_EQ(s.size.width, Length::points(k.side));
    EXPECT_EQ(s.size.height, Length::points(k.side));
    // Only the Clear button has the negative margin, which takes back the frame's right padding.
    EXPECT_EQ(s.margin.right, Length::points(k.margin_right));
    EXPECT_EQ(s.align_self, box_layout::Align::of(kelp::el::item_align::center));
    EXPECT_EQ(action->paint().radii[0], k.radius);
    EXPECT_EQ(action->paint().further_colors[0], theme.colors.hover_overlay);
    // The press colour is stored already laid over the hover colour, since a pressed button is
    // hovered too.
    EXPECT_EQ(action->paint().further_colors[1],
              press_over_hover(theme.colors.hover_overlay, theme.colors.press_overlay));
    EXPECT_EQ(action->visual()->access.extras->description, "acted");
    const El& icon = action->children().at(0);
    EXPECT_EQ(icon.decoration()->icon, &k.icon->drawing);
    EXPECT_EQ(icon.decoration()->icon_tint, theme.colors.icon_muted);
    EXPECT_EQ(icon.style().expand().size.width, Length::points(16));
  }
}

TEST(KitTextBoxTest, FrameDecorationByStateFirstMatchWins) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  // The rows pin the order of precedence. Disabled beats everything, so an invalid and focused
  // field shows no ring and is only dimmed; then invalid beats focus, and focus beats hover. A
  // ring and the shadows never appear together in these rows.
  const struct {
    ControlState state;
    bool invalid, focused;
    std::optional<Color> ring;
    bool shadows;
    Color hover, fill;
    float opacity;
  } cases[] = {
      {ControlState::Normal, false, false, std::nullopt, true, c.hover_overlay, c.surface, 1},
      {ControlState::Hover, false, false, std::nullopt, true, Color{}, composite_over(c.hover_overlay, c.surface), 1},
      {ControlState::Hover, false, true, c.focus_ring, false, Color{}, c.surface, 1},
      {ControlState::Focus, false, false, c.focus_ring, false, Color{}, c.surface, 1},
      {ControlState::Normal, true, true, c.danger, false, Color{}, c.surface, 1},
      {ControlState::Disabled, true, true, std::nullopt, true, Color{}, c.surface, 0.5f},
  };
  for (const auto& k : cases) {
    const El frame =
        TextBox::view({.edit = text_box_test_edit("hello", false, k.focused), .invalid = k.invalid, .state = k.state},
                      theme);
    // Cast to a number so that it can be streamed into the failure messages.
    const int state = static_cast<int>(k.state);
    const kelp::el::Decoration* d = frame.decoration();
    // The checks below read through this pointer, so a missing decoration has to end the test.
    ASSERT_NE(d, nullptr);
    const std::optional<Color> ring = d->outline ? std::optional<Color>(d->outline->color) : std::nullopt;
    EXPECT_EQ(ring, k.ring) << state << k.invalid << k.focused;
    if (d->outline) {
      EXPECT_EQ(d->outline->width, 1);
      // A width of 1 with an offset of -1 keeps the ring inside the frame's edge, so it takes no
      // room outside the field.
      EXPECT_EQ(d->outline->offset, -1);
    }
    EXPECT_EQ(!d->shadows.empty(), k.shadows) << state << k.invalid << k.focused;
    // The hover overlay is live only in the normal, unfocused, valid state. A forced Hover state
    // has the overlay already mixed into its fill, so a live one on top would apply it twice.
    EXPECT_EQ(frame.paint().further_colors[0], k.hover) << state;
    EXPECT_EQ(frame.paint().background, k.fill) << state << k.focused;
    EXPECT_EQ(frame.paint().opacity, k.opacity) << state;
    EXPECT_EQ(frame.paint().radii[0], 6);
    ASSERT_TRUE(frame.spring().has_value());
    EXPECT_EQ(frame.spring()->duration, theme.motion.duration);
  }
}

TEST(KitTextBoxTest, ABareFieldHasNoFrameLookButDimsWhenDisabled) {
  const KitTheme theme = KitTheme::base(false);
  for (const ControlState state : {ControlState::Normal, ControlState::Disabled}) {
    // The field is invalid on purpose: even then a bare field may not get an outline.
    const El frame = TextBox::view({.bare = true, .invalid = true, .state = state}, theme);
    EXPECT_EQ(frame.paint().background, Color{});
    EXPECT_EQ(frame.paint().radii[0], 0);
    // A missing decoration record counts the same as one with neither shadows nor outline.
    EXPECT_TRUE(frame.decoration() == nullptr || (frame.decoration()->shadows.empty() && !frame.decoration()->outline));
    EXPECT_EQ(frame.paint().opacity, state == ControlState::Disabled ? 0.5f : 1.0f);
  }
}

TEST(KitTextBoxTest, TextAndPlaceholderTurnRedForBareOrMarkedInvalidFields) {
  KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  // Red needs an invalid field that is also bare or has a theme that marks invalid text, and it is
  // dropped when the field is disabled. The last row shows that bare and mark do nothing while the
  // field is valid.
  const struct {
    bool bare, mark, invalid;
    ControlState state;
    bool red;
  } cases[] = {
      {false, false, true, ControlState::Normal, false}, {true, false, true, ControlState::Normal, true},
      {false, true, true, ControlState::Normal, true},   {true, true, true, ControlState::Disabled, false},
      {true, true, false, ControlState::Normal, false},
  };
  for (const auto& k : cases) {
    // Changed for each row, which is why this test's theme is not const.
    theme.mark_invalid = k.mark;
    const El input = text_box_test_input(
        TextBox::view({.edit = text_box_test_edit("typo"), .bare = k.bare, .invalid = k.invalid, .state = k.state},
                      theme));
    const kelp::el::EditField* field = input.edit();
    EXPECT_EQ(field->text_color, k.red ? c.danger : c.label) << k.bare << k.mark << k.invalid;
    EXPECT_EQ(field->placeholder_color, k.red ? c.danger : c.text_faint) << k.bare << k.mark << k.invalid;
    EXPECT_EQ(input.text_body()->color, k.red ? c.danger : c.label);
    // The accessibility flag follows `invalid` alone, so it is set even in rows where the text
    // does not turn red, the disabled one included.
    EXPECT_EQ(input.visual()->access.extras->invalid, k.invalid);
  }
}

TEST(KitTextBoxTest, TheEditRecordTakesSelectionAndMarkColours) {
  const KitTheme theme = KitTheme::base(true);
  const KitColors& c = theme.colors;
  const El input = text_box_test_input(TextBox::view({.edit = text_box_test_edit("hello")}, theme));
  const kelp::el::EditField* field = input.edit();
  // The expected selection is the accent colour with its alpha replaced by 0.3.
  Color selection = c.accent_2;
  selection.a = 0.3f;
  EXPECT_EQ(field->third_color, selection);  // the base theme names no surface to re-express over
  EXPECT_EQ(field->field_paint.code_text, c.text_muted);
  // The array is compared as a whole, so the order of the four colours matters too.
  EXPECT_EQ(field->field_paint.colors, (std::array<Color, 4>{c.layer_3, c.layer_2, c.accent_2, c.outline_strong}));
  EXPECT_EQ(field->state.text, "hello");
}

// Each of the three modifier lists leaves its own trace: `always_modifiers` sets the input's
// description, `modifiers` overwrites its label, and `action_modifiers` sets the button's
// description. One build per state then shows which lists ran.
TEST(KitTextBoxTest, DisabledFieldsRunOnlyTheAlwaysModifiers) {
  const KitTheme theme = KitTheme::base(false);
  for (const ControlState state : {ControlState::Normal, ControlState::Disabled}) {
    const bool disabled = state == ControlState::Disabled;
    const El frame = TextBox::view({.edit = text_box_test_edit("word"),
                                    .always_modifiers = text_box_test_marking("always"),
                                    .modifiers = [] {
                                      // The list is built inside a lambda that is called on the
                                      // spot, so it can be written within the config's
                                      // initializer.
                                      Modifiers m;
                                      m.emplace_back([](El el) { return std::move(el).label("edited"); });
                                      return m;
                                    }(),
                                    .action_modifiers = text_box_test_marking("acted"),
                                    .label = "Word",
                                    .clearable = true,
                                    .state = state},
                                   theme);
    const El& input = text_box_test_input(frame);
    EXPECT_EQ(input.visual()->access.extras->description, "always");
    // The modifier replaces the configured label when it runs, so seeing "Word" proves that it was
    // skipped.
    EXPECT_EQ(input.label(), disabled ? "Word" : "edited");
    EXPECT_EQ(input.disabled(), disabled);
    const El* action = text_box_test_keyed(frame, "action");
    // The button stays in the tree when disabled; it loses its overlays and modifiers, not its
    // place.
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->disabled(), disabled);
    const kelp::el::VisualRecord* visual = action->visual();
    // Each link is tested before use, because a button that no modifier has touched may lack the
    // record or its extras.
    const bool acted = visual && visual->access.extras && visual->access.extras->description;
    EXPECT_EQ(acted, !disabled);
    EXPECT_EQ(action->paint().further_colors[0], disabled ? Color{} : theme.colors.hover_overlay);
  }
}

TEST(KitTextBoxTest, ASecureFieldShowsOneBulletPerCharacterUntilRevealed) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    // The text has four characters but five bytes in UTF-8, so a count of bytes would show one
    // bullet too many.
    bool revealed;
    std::string shown;
  } cases[] = {{false, "\u2022\u2022\u2022\u2022"}, {true, "h\u00e9ll"}};
  for (const auto& k : cases) {
    EditState edit = text_box_test_edit("h\u00e9ll", true);
    edit.revealed = k.revealed;
    const El input = text_box_test_input(TextBox::view({.edit = std::move(edit)}, theme));
    EXPECT_EQ(input.text_body()->text, k.shown) << k.revealed;
    // Revealing changes only the text shown; the element is still reported as secure.
    EXPECT_TRUE(input.secure());
  }
}

TEST(KitTextBoxTest, ActiveDescendantAndWidthPassThrough) {
  const KitTheme theme = KitTheme::base(false);
  const El frame = TextBox::view({.active_descendant = "palette-hit-3", .width = 280}, theme);
  // A given width takes the place of the full-width default.
  EXPECT_EQ(frame.style().expand().size.width, Length::points(280));
  EXPECT_EQ(text_box_test_input(frame).visual()->access.extras->active_descendant, "palette-hit-3");
}

}  // namespace
}  // namespace kelp_kit
