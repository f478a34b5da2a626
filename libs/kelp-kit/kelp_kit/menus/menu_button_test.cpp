/*
 * Calls the menu button's view and checks two results: the returned trigger and the layers it
 * appended. Layers are mostly compared as a list of keys, which covers their number, order and
 * naming in one check. Placement is read from the anchor record stored on each panel, so no layout
 * has to run.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/menu_button.h"

namespace kelp_kit {
namespace {

namespace anchor = kelp_layout::anchor;

// Gap, width and placement differ from the record's defaults (6, 160, `BelowStart`), so a check on
// the gap or alignment cannot pass by default. The one item always has index 0; items a test adds
// start at 1.
Menu menu_button_test_menu(std::string key, bool open) {
  Menu menu{.trigger = El::group().key("face"), .key = std::move(key), .gap = 4, .min_width = 188, .open = open,
            .placement = Placement::BelowEnd};
  return Menu::push_item(std::move(menu), {.label = "Delete transcript"});
}

// The label "dismissable" is meant to turn up on the panel, as the modifier belongs to the menu
// and not to the backdrop element it travels with.
MenuLayer menu_button_test_backdrop() {
  return {.element = El("none").key("backdrop").absolute(0, 0, std::nullopt, std::nullopt),
          .modifier = [](El el) { return std::move(el).label("dismissable"); }};
}

// An element without a key shows up as an empty string, so it still counts in the comparison.
std::vector<std::string> menu_button_test_keys(const Layers& layers) {
  std::vector<std::string> keys;
  for (const El& l : layers) keys.push_back(l.key().value_or(""));
  return keys;
}

TEST(KitMenuButtonTest, AClosedMenuReturnsTheTriggerAndAddsNoLayers) {
  Layers layers;
  // A layer from before the call shows that a closed menu neither adds to the list nor clears it.
  // The backdrop set below must stay out as well.
  layers.push_back(El::group().key("earlier"));
  Menu menu = menu_button_test_menu("row-menu-7", false);
  menu.layer = menu_button_test_backdrop();
  const El trigger = MenuButton::view(std::move(menu), KitTheme::base(false), layers);
  EXPECT_EQ(trigger.role(), "group");
  EXPECT_EQ(trigger.key(), "row-menu-7-trigger");
  EXPECT_EQ(trigger.style().expand().flex_direction, kelp::el::FlexDirection::Row);
  ASSERT_EQ(trigger.children().size(), 1u);
  EXPECT_EQ(trigger.children()[0].key(), "face");
  // The content had no expanded state of its own; the view wrote `false` because the menu is
  // closed.
  EXPECT_EQ(trigger.children()[0].visual()->access.expanded, false);
  EXPECT_EQ(menu_button_test_keys(layers), (std::vector<std::string>{"earlier"}));
}

TEST(KitMenuButtonTest, WithoutATriggerContentTheTriggerIsAnEmptyAnchor) {
  Layers layers;
  Menu menu = menu_button_test_menu("row-menu-7", false);
  menu.trigger.reset();
  // The surrounding group is still returned, so there is always an element for the trigger key.
  EXPECT_TRUE(MenuButton::view(std::move(menu), KitTheme::base(false), layers).children().empty());
}

TEST(KitMenuButtonTest, AnOpenMenuIsPlacedAtItsTriggerAndNamesIt) {
  const KitTheme theme = KitTheme::base(false);
  Layers layers;
  const El trigger = MenuButton::view(menu_button_test_menu("row-menu-7", true), theme, layers);
  EXPECT_EQ(trigger.children().at(0).visual()->access.expanded, true);
  ASSERT_EQ(menu_button_test_keys(layers), (std::vector<std::string>{"row-menu-7-menu"}));
  const El& panel = layers[0];
  EXPECT_EQ(panel.role(), "menu");
  // The trigger's key, handed over through `interaction_key`, is read back from the control's
  // text.
  EXPECT_EQ(panel.control()->text, "row-menu-7-trigger");
  const anchor::AnchorSpec& spec = panel.visual()->anchor;
  EXPECT_EQ(spec.key, "row-menu-7-trigger");
  // `BelowEnd` splits into a side, the bottom, and an alignment, the end edges.
  EXPECT_EQ(spec.side, anchor::kBottom);
  EXPECT_EQ(spec.align, anchor::kEnd);
  EXPECT_EQ(spec.gap, 4);
  EXPECT_TRUE(panel.flags().floating_layer);
  EXPECT_NE(panel.presence(), nullptr);
}

TEST(KitMenuButtonTest, LayersComeInOrderBackdropPointPanelThenSubmenus) {
  const KitTheme theme = KitTheme::base(false);
  Layers layers;
  std::vector<MenuEntry> sub;
  sub.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(MenuItem{.label = "Inner"})});
  Menu menu = menu_button_test_menu("mic", true);
  // The second item has index 1, so its submenu's menu key is "mic-item1-sub" and the panel's key
  // adds "-menu" to that.
  menu = Menu::push_item(std::move(menu), {.label = "More", .submenu = std::move(sub), .submenu_open = true});
  menu.layer = menu_button_test_backdrop();
  menu.point = MenuPoint{.x = 40, .y = 60};
  menu.trigger = El::group().key("face").expanded(true);
  const El trigger = MenuButton::view(std::move(menu), theme, layers);
  EXPECT_EQ(menu_button_test_keys(layers),
            (std::vector<std::string>{"backdrop", "mic-point", "mic-menu", "mic-item1-sub-menu"}));
  EXPECT_EQ(layers[0].role(), "none");
  const El& point = layers[1];
  const kelp_layout::style::FullStyle ps = point.style().expand();
  EXPECT_EQ(ps.position, box_layout::Position::Absolute);
  EXPECT_EQ(ps.inset.left, kelp::el::Length::points(40));
  EXPECT_EQ(ps.inset.top, kelp::el::Length::points(60));
  EXPECT_EQ(ps.size.width, kelp::el::Length::points(0));
  EXPECT_EQ(ps.size.height, kelp::el::Length::points(0));
  // At a point the menu opens below it, start edges aligned, whatever the record says.
  const anchor::AnchorSpec& spec = layers[2].visual()->anchor;
  // The record asks for `BelowEnd` with a gap of 4; the point overrides both with start alignment
  // and a gap of 0.
  EXPECT_EQ(spec.key, "mic-point");
  EXPECT_EQ(spec.side, anchor::kBottom);
  EXPECT_EQ(spec.align, anchor::kStart);
  EXPECT_EQ(spec.gap, 0);
  EXPECT_EQ(layers[2].label(), "dismissable");
  // The submenu hangs on the row of its item inside the panel, not on the point or the trigger.
  EXPECT_EQ(layers[3].visual()->anchor.key, "mic-item1");
  EXPECT_EQ(trigger.children().at(0).visual()->access.expanded, true);  // kept, with a point
}

TEST(KitMenuButtonTest, ATriggerThatKeepsItsExpandedStateKeepsItWhileClosed) {
  Layers layers;
  Menu menu = menu_button_test_menu("mic", false);
  menu.trigger = El::group().expanded(true);
  // Without this flag the closed menu would overwrite the content's `true` with `false`.
  menu.trigger_keeps_expanded = true;
  const El trigger = MenuButton::view(std::move(menu), KitTheme::base(false), layers);
  EXPECT_EQ(trigger.children().at(0).visual()->access.expanded, true);
}

TEST(KitMenuButtonTest, TwoMenuButtonsOnOneViewAreKeyedApart) {
  const KitTheme theme = KitTheme::base(false);
  // Both views append to one list, so the second menu's layers must follow the first's without
  // disturbing them.
  Layers layers;
  Menu first = menu_button_test_menu("row-menu-1", true);
  first.point = MenuPoint{.x = 1, .y = 2};
  Menu second = menu_button_test_menu("row-menu-2", true);
  second.point = MenuPoint{.x = 3, .y = 4};
  const El a = MenuButton::view(std::move(first), theme, layers);
  const El b = MenuButton::view(std::move(second), theme, layers);
  EXPECT_EQ(a.key(), "row-menu-1-trigger");
  EXPECT_EQ(b.key(), "row-menu-2-trigger");
  EXPECT_EQ(menu_button_test_keys(layers),
            (std::vector<std::string>{"row-menu-1-point", "row-menu-1-menu", "row-menu-2-point", "row-menu-2-menu"}));
  // Steps down from the second panel through the scroll area and one wrapper inside it to the
  // column of rows.
  const El& rows = layers[3].children().at(0).children().at(0).children().at(0);
  EXPECT_EQ(rows.children().at(0).key(), "row-menu-2-item0");
}

}  // namespace
}  // namespace kelp_kit
