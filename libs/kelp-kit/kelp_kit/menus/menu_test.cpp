/*
 * Checks the panel that Menu::view builds: its nesting, the keys of its rows, the two looks, and
 * the panels of open submenus. Each test assembles a menu by value, moves it into Menu::view
 * together with a Layers list, and reads the returned panel. Submenu panels do not appear inside
 * that panel; they are collected in the list. Item keys matter beyond these checks, because a
 * submenu's panel is anchored to its item by key.
 */
#include <gtest/gtest.h>

#include "kelp/el/paint.h"
#include "kelp_kit/menus/menu.h"

namespace kelp_kit {
namespace {

using kelp::el::Length;

// Goes from the panel through the scroll area and the viewport to the rows column. The result
// points into `panel`, so the panel must stay alive while it is used.
const El& menu_test_rows(const El& panel) { return panel.children().at(0).children().at(0).children().at(0); }

MenuItem menu_test_item(std::string label) { return {.label = std::move(label)}; }

// The panel has a single child, the scroll area, which holds the viewport and, after it, the
// scroll bar. Pointer moves are handled on the area, scrolling on the viewport.
TEST(KitMenuTest, ThePanelIsAnItemGroupAroundAScrollAreaOfRows) {
  const KitTheme theme = KitTheme::base(false);
  Layers layers;
  Menu menu = Menu::push_item({.key = "mic", .min_width = 300}, menu_test_item("Default"));
  const El panel = Menu::view(std::move(menu), theme, layers);
  EXPECT_EQ(panel.role(), "menu");
  EXPECT_EQ(panel.key(), "mic-menu");
  EXPECT_EQ(panel.control()->composite, 1);
  const kelp_layout::style::FullStyle s = panel.style().expand();
  EXPECT_EQ(s.min_size.width, Length::points(300));
  EXPECT_EQ(s.flex_direction, kelp::el::FlexDirection::Column);
  EXPECT_EQ(s.align_items, box_layout::Align::of(kelp::el::item_align::stretch));

  ASSERT_EQ(panel.children().size(), 1u);
  const El& area = panel.children()[0];
  EXPECT_EQ(area.key(), "mic-scroll-area");
  const kelp_layout::style::FullStyle a = area.style().expand();
  EXPECT_EQ(a.size.width, Length::percent(1));
  // Shrinking with a minimum height of 0 lets the area become shorter than its rows when the
  // panel's height is limited. A minimum taken from the content would stop that, and the rows
  // would not scroll.
  EXPECT_EQ(a.flex_shrink, 1);
  EXPECT_EQ(a.min_size.height, Length::points(0));
  // The viewport, then the kit scroll bar laid over it.
  ASSERT_EQ(area.children().size(), 2u);
  EXPECT_EQ(area.children()[1].key(), "scroll-bar");
  EXPECT_TRUE(area.handlers().on_pointer_move_local);
  const El& scroll = area.children().at(0);
  EXPECT_EQ(scroll.key(), "scroll");
  EXPECT_TRUE(scroll.handlers().on_scroll);
  EXPECT_TRUE(scroll.visual()->scrolls_y());
  EXPECT_EQ(scroll.visual()->scroll_edges.size, 16);
  EXPECT_EQ(scroll.visual()->scroll_edges.distance, 16);
  EXPECT_EQ(scroll.style().expand().overflow_y, kelp::el::Overflow::Scroll);
  EXPECT_EQ(scroll.style().expand().overflow_x, kelp::el::Overflow::Hidden);
  const El& rows = menu_test_rows(panel);
  EXPECT_EQ(rows.key(), "rows");
  EXPECT_EQ(rows.children().size(), 1u);
  // No item has an open submenu, so nothing was added.
  EXPECT_TRUE(layers.empty());
}

// Headings and separators use up positions too: the first item follows a heading and is "K-item1",
// and the second follows a separator and is "K-item3". Adding an entry above an item therefore
// changes its key.
TEST(KitMenuTest, EntriesAreKeyedByTheirPositionAmongAllEntries) {
  Layers layers;
  Menu menu{.key = "K"};
  menu.entries.emplace_back(menu_entry::Section{"Devices"});
  // push_item takes the menu by value and returns it, so the result has to be assigned back.
  menu = Menu::push_item(std::move(menu), menu_test_item("One"));
  menu.entries.emplace_back(menu_entry::Separator{});
  menu = Menu::push_item(std::move(menu), menu_test_item("Two"));
  const El panel = Menu::view(std::move(menu), KitTheme::base(false), layers);
  const El& rows = menu_test_rows(panel);
  ASSERT_EQ(rows.children().size(), 4u);
  // Only item keys carry the menu's key; headings and separators are told apart by position alone.
  const char* keys[] = {"label0", "K-item1", "sep2", "K-item3"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rows.children()[i].key(), keys[i]);
  // A separator is decoration and hidden from accessibility, while a heading stays readable.
  EXPECT_TRUE(rows.children()[2].hidden_from_access());
  EXPECT_FALSE(rows.children()[0].hidden_from_access());
  EXPECT_EQ(rows.children()[0].children().at(0).text_body()->text, "Devices");
}

// The 2 points of padding belong to the rows column and the minimum width to the panel, so neither
// depends on there being entries.
TEST(KitMenuTest, AnEmptyMenuKeepsItsPaddingAndMinimumWidth) {
  Layers layers;
  const El panel = Menu::view({.key = "empty", .min_width = 188}, KitTheme::base(false), layers);
  const El& rows = menu_test_rows(panel);
  EXPECT_TRUE(rows.children().empty());
  EXPECT_EQ(rows.style().expand().padding.left, Length::points(2));
  EXPECT_EQ(panel.style().expand().min_size.width, Length::points(188));
}

TEST(KitMenuTest, TheTwoLooksDrawPanelsSeparatorsAndSections) {
  const KitTheme theme = KitTheme::base(false);
  const KitColors& c = theme.colors;
  // The expected border is layer_5 at half alpha with no blending, the result for a theme without
  // a surface colour.
  Color framed_border = c.layer_5;
  framed_border.a = 0.5f;
  const struct {
    bool framed;
    Color fill;
    float radius;
    float border;
    Color border_color;
    std::size_t shadows;
    float p;
    Color separator, section_color;
    float section_size;
    std::optional<Length> section_height;
    float section_pad_x, section_pad_y;
  } cases[] = {
      {false, c.layer_1, 6, 0, Color{}, theme.shadows.shadow_sm.size(), 2, c.outline, c.text_faint,
       theme.text_styles.small_strong.size, Length::points(28), 12, 0},
      {true, c.layer_1b, 6, 1, framed_border, theme.shadows.shadow_soft.size(), 4, c.control_border, c.text_muted_2,
       theme.text_styles.caption_strong.size, std::nullopt, 8, 4},
  };
  for (const auto& k : cases) {
    Layers layers;
    Menu menu{.key = "m", .framed = k.framed};
    menu.entries.emplace_back(menu_entry::Separator{});
    menu.entries.emplace_back(menu_entry::Section{"Recent"});
    const El panel = Menu::view(std::move(menu), theme, layers);
    EXPECT_EQ(panel.paint().background, k.fill) << k.framed;
    EXPECT_EQ(panel.paint().radii[0], k.radius) << k.framed;
    EXPECT_EQ(panel.paint().border_width, k.border) << k.framed;
    // The normal look has no border, so its colour is not compared.
    if (k.border > 0) {
      EXPECT_EQ(panel.paint().border_color, k.border_color);
    }
    // Shadows are compared by count only.
    EXPECT_EQ(panel.decoration()->shadows.size(), k.shadows) << k.framed;
    const El& rows = menu_test_rows(panel);
    EXPECT_EQ(rows.style().expand().padding.top, Length::points(k.p));
    const El& sep = rows.children().at(0);
    const kelp_layout::style::FullStyle ss = sep.style().expand();
    EXPECT_EQ(sep.paint().background, k.separator);
    EXPECT_EQ(ss.size.height, Length::points(1));
    EXPECT_EQ(ss.margin.top, Length::points(k.p));
    EXPECT_EQ(ss.margin.bottom, Length::points(k.p));
    // The negative side margins cancel the padding of the rows column, so the line reaches the
    // panel's edges: with 2 points of padding the margin is -2 on each side. The same amount is
    // kept free above and below the line.
    EXPECT_EQ(ss.margin.left, Length::points(-k.p));
    EXPECT_EQ(ss.margin.right, Length::points(-k.p));
    const El& section = rows.children().at(1);
    const kelp_layout::style::FullStyle sec = section.style().expand();
    // A normal heading is 28 points high; a framed one has no set height and is padded by 4 above
    // and below instead.
    EXPECT_EQ(sec.size.height, k.section_height.value_or(Length::auto_())) << k.framed;
    EXPECT_EQ(sec.padding.left, Length::points(k.section_pad_x));
    EXPECT_EQ(sec.padding.top, Length::points(k.section_pad_y));
    const kelp::el::TextBody* text = section.children().at(0).text_body();
    EXPECT_EQ(text->color, k.section_color);
    EXPECT_EQ(text->style.size, k.section_size);
  }
}

// The list and the open flag are set separately, so a test can have a submenu with entries that
// stays closed.
MenuItem menu_test_parent(std::string label, bool open, std::vector<MenuEntry> sub) {
  MenuItem item = menu_test_item(std::move(label));
  item.submenu = std::move(sub);
  item.submenu_open = open;
  return item;
}

// A parent's panel must come before its child's, because the child is anchored to an item inside
// the parent's panel and anchors are looked up among earlier elements.
TEST(KitMenuTest, OpenSubmenusGoToTheLayersDepthFirstAndClosedOnesAddNothing) {
  const KitTheme theme = KitTheme::base(false);
  // Built from the innermost list outwards, since each list is moved into the item that owns it.
  std::vector<MenuEntry> inner;
  inner.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(menu_test_item("Deep"))});
  std::vector<MenuEntry> middle;
  middle.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(menu_test_parent("Nested", true, std::move(inner)))});
  std::vector<MenuEntry> closed;
  closed.emplace_back(menu_entry::Item{std::make_unique<MenuItem>(menu_test_item("Hidden"))});

  Menu menu = Menu::push_item({.key = "m", .framed = true}, menu_test_parent("Open", true, std::move(middle)));
  // This submenu has an entry but is closed, so it must add no layer.
  menu = Menu::push_item(std::move(menu), menu_test_parent("Closed", false, std::move(closed)));
  Layers layers;
  const El panel = Menu::view(std::move(menu), theme, layers);
  // Stops the test if a panel is missing, so that the indexing below stays in range.
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].key(), "m-item0-sub-menu");
  // Each level extends the key of its item: "m-item0" gives the submenu key "m-item0-sub", whose
  // first item is "m-item0-sub-item0", and a panel appends "-menu" to its menu's key.
  EXPECT_EQ(layers[1].key(), "m-item0-sub-item0-sub-menu");
  const kelp_layout::anchor::AnchorSpec& first = layers[0].visual()->anchor;
  EXPECT_EQ(first.key, "m-item0");
  // The submenu opens to the right of its item with their start edges aligned and no gap.
  EXPECT_EQ(first.side, kelp_layout::anchor::kRight);
  EXPECT_EQ(first.align, kelp_layout::anchor::kStart);
  EXPECT_EQ(first.gap, 0);
  EXPECT_EQ(layers[1].visual()->anchor.key, "m-item0-sub-item0");
  EXPECT_EQ(layers[0].style().expand().min_size.width, Length::points(160));
  EXPECT_EQ(layers[0].paint().background, theme.colors.layer_1b);  // the framed look is inherited
  const El& rows = menu_test_rows(panel);
  EXPECT_EQ(rows.children()[0].visual()->access.expanded, true);
  // A closed submenu still reports false, which tells the item apart from one without a submenu.
  EXPECT_EQ(rows.children()[1].visual()->access.expanded, false);
}

}  // namespace
}  // namespace kelp_kit
