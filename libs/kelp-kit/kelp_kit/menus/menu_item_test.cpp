/*
 * Checks the element built for one menu item: its role and access attributes, the order of its
 * parts, its colours by state, and its box in both looks. The tests build a one-item menu, run it
 * through Menu::view and take the item's element out of the finished panel, so the panel's nesting
 * is a precondition of these tests. Small lookup helpers then read access attributes and keyed
 * children from that element. Most tests loop over a table of cases, each row pairing the item's
 * fields with the expected result.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/menu.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;
using kelp::el::Toggled;

// The item of a one-item menu, with the submenu panels it left.
struct MenuItemTestView {
  El item;
  // Filled by Menu::view with one panel for each open submenu, and empty when none is open.
  Layers layers;
};

// The menu's key is "row" and the item is its first entry, which is why tests expect the key
// "row-item0".
MenuItemTestView menu_item_test_view(MenuItem item, const KitTheme& theme, bool framed = false) {
  MenuItemTestView v;
  El panel = Menu::view(Menu::push_item({.key = "row", .framed = framed}, std::move(item)), theme, v.layers);
  // Steps down through the scroll area, the scroll viewport and the rows column to the first row.
  // A new wrapper in the panel needs one more step here, and at() throws if a level has no
  // children.
  v.item = panel.children().at(0).children().at(0).children().at(0).children().at(0);
  return v;
}

// The result points into `el` when it has visual data, so `el` must outlive it. Otherwise it is
// the shared default, static so that the reference stays valid after the return.
const kelp::el::AccessAttrs& menu_item_test_access(const El& el) {
  static const kelp::el::AccessAttrs none;
  return el.visual() ? el.visual()->access : none;
}

// Looks at direct children only and returns the first match, as a pointer into `el`. Null means no
// such child, which the tests use to check that a part is absent.
const El* menu_item_test_child(const El& el, std::string_view key) {
  for (const El& c : el.children()) {
    if (c.key() == key) return &c;
  }
  return nullptr;
}

// The new label is a visible trace of the modifiers having run: an item that reads "pressed" had
// them applied, one that keeps its own label did not.
Modifiers menu_item_test_keyed() {
  Modifiers m;
  m.emplace_back([](El el) { return std::move(el).label("pressed"); });
  return m;
}

// Unset and false differ: an item without `checked` is a plain menuitem with no toggled state,
// while false makes it a checkbox that is off.
TEST(KitMenuItemTest, RolesCheckedStateAndSelectionFollowTheCheckedField) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<bool> checked;
    std::string_view role;
    std::optional<Toggled> toggled;
    bool selected;
    std::optional<float> mark;  // the indicator's opacity; none: no indicator
  } cases[] = {
      {std::nullopt, "menuitem", std::nullopt, false, std::nullopt},
      {false, "menuitemcheckbox", Toggled::off, false, 0.0f},
      {true, "menuitemcheckbox", Toggled::on, true, 1.0f},
  };
  for (const auto& k : cases) {
    const El item = menu_item_test_view({.label = "Delete transcript", .checked = k.checked}, theme).item;
    EXPECT_EQ(item.role(), k.role);
    EXPECT_EQ(item.key(), "row-item0");
    EXPECT_EQ(item.label(), "Delete transcript");
    EXPECT_EQ(menu_item_test_access(item).toggled, k.toggled);
    EXPECT_EQ(menu_item_test_access(item).selected, k.selected);
    const El* indicator = menu_item_test_child(item, "indicator");
    // An unchecked item still has its indicator. Both checkbox cases keep the 16-point width and
    // differ in the mark's opacity, 0 or 1, so toggling does not change the room the indicator
    // takes.
    ASSERT_EQ(indicator != nullptr, k.mark.has_value());
    // The plain item ends here. Past this point the assertion above guarantees that k.mark holds a
    // value, so it can be dereferenced.
    if (!indicator) continue;
    EXPECT_TRUE(indicator->hidden_from_access());
    EXPECT_EQ(indicator->style().expand().size.width, Length::points(16));
    const El& mark = indicator->children().at(0);
    // Icons are compared by the address of the theme's drawing, so the item must come from this
    // same theme object.
    EXPECT_EQ(mark.decoration()->icon, &theme.icons.icon_check_small->drawing);
    EXPECT_EQ(mark.paint().opacity, *k.mark);
    EXPECT_EQ(mark.decoration()->icon_tint, theme.colors.label_strong);
  }
}

// The two texts are joined with a comma and a space only when both are set; "New" alone is
// announced without a separator.
TEST(KitMenuItemTest, TheAccessibleDescriptionJoinsDescriptionAndBadge) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    std::optional<std::string> description, badge, announced;
  } cases[] = {
      {"Built in", "New", "Built in, New"},
      {std::nullopt, "New", "New"},
      {"Built in", std::nullopt, "Built in"},
  };
  for (const auto& k : cases) {
    const El item = menu_item_test_view({.label = "Mic", .badge = k.badge, .description = k.description}, theme).item;
    // `extras` is dereferenced without a check, which holds because every case sets a description,
    // a badge or both.
    EXPECT_EQ(menu_item_test_access(item).extras->description, k.announced);
    EXPECT_EQ(menu_item_test_child(item, "badge") != nullptr, k.badge.has_value());
  }
}

// Sets every optional part at once to pin their order. The submenu is an empty list and is not
// opened here, yet it still brings a chevron: having the list counts, not its length.
TEST(KitMenuItemTest, ContentRowHoldsLeadingIconAndTextsThenTrailingPartsInOrder) {
  const KitTheme theme = KitTheme::base(false);
  MenuItem item{.leading = El::group().key("avatar"),
                .label = "Copy",
                .shortcut = "Ctrl+C",
                .badge = "Beta",
                .description = "To the clipboard",
                .submenu = std::vector<MenuEntry>{},
                .icon = theme.icons.icon_copy,
                .checked = true};
  const El el = menu_item_test_view(std::move(item), theme).item;
  // A child without a key is recorded as an empty string, so it shows up as a mismatch in the list
  // comparison instead of being skipped.
  std::vector<std::string> keys;
  for (const El& c : el.children()) keys.push_back(c.key().value_or(""));
  EXPECT_EQ(keys, (std::vector<std::string>{"content", "shortcut", "badge", "indicator", "chevron"}));
  EXPECT_EQ(el.visual()->access.extras->shortcut, "Ctrl+C");
  const El& content = el.children()[0];
  EXPECT_TRUE(content.hidden_from_access());
  ASSERT_EQ(content.children().size(), 3u);
  EXPECT_EQ(content.children()[0].key(), "avatar");
  EXPECT_EQ(content.children()[1].key(), "icon");
  EXPECT_EQ(content.children()[1].style().expand().size.width, Length::points(14));
  // With a description, label and description are stacked inside a "text" element. Without one the
  // label sits directly in the content row, as the box test at the end relies on.
  const El& text = content.children()[2];
  EXPECT_EQ(text.key(), "text");
  EXPECT_EQ(text.children().at(0).key(), "label");
  EXPECT_EQ(text.children().at(1).key(), "description");
  EXPECT_EQ(text.children().at(1).text_body()->color, theme.colors.text_faint);
  // Starts at 1 because the content row was checked above. The visible parts are hidden from
  // accessibility while the item itself carries the shortcut text.
  for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_TRUE(el.children()[i].hidden_from_access()) << keys[i];
  const El& badge = el.children()[2];
  EXPECT_EQ(badge.paint().border_width, 0.5f);
  EXPECT_EQ(badge.paint().border_color, theme.colors.hairline);
  EXPECT_EQ(badge.paint().background, theme.colors.layer_2);
  EXPECT_EQ(el.children()[4].decoration()->icon, &theme.icons.icon_caret_right->drawing);
  EXPECT_EQ(el.children()[4].decoration()->icon_tint, theme.colors.text_faint);
  // With a description the normal item grows from 28 points with 6 above and below.
  const kelp_layout::style::FullStyle s = el.style().expand();
  // The height is a minimum here, not a fixed size, so the second line of text can make the row
  // taller.
  EXPECT_EQ(s.min_size.height, Length::points(28));
  EXPECT_EQ(s.padding.top, Length::points(6));
  EXPECT_EQ(s.padding.left, Length::points(12));
  EXPECT_EQ(s.padding.right, Length::points(6));
}

// The Hover state paints the highlight as the fill and leaves the hover colour empty; Normal and
// Pressed do the reverse, and Disabled has neither. A disabled item is dimmed to half opacity in
// the normal look, but in the framed look keeps full opacity and takes a muted label colour.
TEST(KitMenuItemTest, HighlightHoverDisabledAndDestructiveLooks) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  const struct {
    ControlState state;
    bool destructive, framed;
    Color fill, hover, label;
    float opacity;
    bool focusable, disabled;
  } cases[] = {
      {ControlState::Normal, false, false, Color{}, c.hover_overlay, c.label, 1, true, false},
      {ControlState::Hover, false, false, c.hover_overlay, Color{}, c.label, 1, true, false},
      {ControlState::Pressed, true, false, Color{}, c.hover_overlay, c.danger, 1, true, false},
      {ControlState::Disabled, true, false, Color{}, Color{}, c.label, 0.5f, false, true},
      {ControlState::Hover, false, true, c.layer_3b, Color{}, c.text_4, 1, true, false},
      {ControlState::Disabled, false, true, Color{}, Color{}, c.text_muted_2, 1, false, true},
  };
  for (const auto& k : cases) {
    MenuItem item{.label = "Delete", .modifiers = menu_item_test_keyed(), .icon = theme.icons.icon_close,
                  .destructive = k.destructive, .state = k.state};
    const El el = menu_item_test_view(std::move(item), theme, k.framed).item;
    const int state = static_cast<int>(k.state);
    EXPECT_EQ(el.paint().background, k.fill) << state << k.framed;
    EXPECT_EQ(el.paint().further_colors[0], k.hover) << state << k.framed;
    EXPECT_EQ(el.paint().opacity, k.opacity) << state << k.framed;
    EXPECT_EQ(el.control()->focusable, k.focusable ? 1 : 0) << state;
    EXPECT_EQ(el.disabled(), k.disabled) << state;
    // Modifiers are left out for a disabled item, so it keeps the label "Delete".
    EXPECT_EQ(el.label(), k.disabled ? "Delete" : "pressed") << state;
    const El& content = el.children().at(0);
    EXPECT_EQ(content.children().at(1).text_body()->color, k.label) << state << k.framed;
    // Danger applies only while the item is live. The disabled destructive row in the normal look
    // therefore expects label_strong, the usual icon colour of that look.
    const Color icon = k.destructive && !k.disabled ? c.danger : (k.framed ? c.text_muted_3 : c.label_strong);
    EXPECT_EQ(content.children().at(0).decoration()->icon_tint, icon) << state << k.framed;
  }
}

// The submenu is empty in both rounds, so the open flag alone decides: when open, the item gets
// the highlight fill and one panel is left in the layers. When closed, `expanded` is false, not
// unset.
TEST(KitMenuItemTest, AnOpenSubmenuHighlightsItsItemAndClosedOneDoesNot) {
  const KitTheme theme = KitTheme::base(false);
  for (const bool open : {false, true}) {
    MenuItemTestView v = menu_item_test_view(
        {.label = "Move to", .submenu = std::vector<MenuEntry>{}, .submenu_open = open}, theme);
    EXPECT_EQ(v.item.paint().background, open ? theme.colors.hover_overlay : Color{});
    EXPECT_EQ(menu_item_test_access(v.item).expanded, open);
    EXPECT_EQ(v.layers.size(), open ? 1u : 0u);
  }
}

// Without a description the normal item has a fixed height of 28 points. The framed one has no set
// height and gets its size from its text and the 4 points of padding above and below.
TEST(KitMenuItemTest, ItemBoxesOfTheNormalAndFramedLooks) {
  const KitTheme theme = KitTheme::base(false);
  const struct {
    bool framed;
    std::optional<Length> height;
    float left, right, y, radius;
    float label_size;
  } cases[] = {
      {false, Length::points(28), 12, 6, 0, 4, theme.text_styles.body_tight.size},
      {true, std::nullopt, 8, 8, 4, 4, theme.text_styles.relaxed_strong.size},
  };
  for (const auto& k : cases) {
    const El el = menu_item_test_view({.label = "Rename"}, theme, k.framed).item;
    const kelp_layout::style::FullStyle s = el.style().expand();
    EXPECT_EQ(s.size.height, k.height.value_or(Length::auto_())) << k.framed;
    EXPECT_EQ(s.padding.left, Length::points(k.left));
    EXPECT_EQ(s.padding.right, Length::points(k.right));
    EXPECT_EQ(s.padding.top, Length::points(k.y));
    EXPECT_EQ(s.gap.width, Length::points(8));
    EXPECT_EQ(el.paint().radii[0], k.radius);
    // First child of the content row, since this item has neither a leading part, an icon nor a
    // description.
    const El& label = el.children().at(0).children().at(0);
    EXPECT_EQ(label.key(), "label");
    EXPECT_EQ(label.text_body()->style.size, k.label_size);
  }
}

}  // namespace
}  // namespace kelp_kit
