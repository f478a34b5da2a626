/*
 * Checks menus built as values: validation over nested ids, lookup through submenus, the exact
 * JSON text and the placement of an opening menu. Most tests start from with_submenu, which puts a
 * top-level item "cut" ahead of a nested menu, so each can tell the two levels apart. The
 * validation and placement tests run tables of cases, with the case name traced into a failure.
 */
#include "kelp/window_state/popup_menu.h"

#include <gtest/gtest.h>

namespace kelp::window_state {
namespace {

MenuItem item(std::string id, bool enabled = true) { return {.id = std::move(id), .title = "T", .enabled = enabled}; }

// Gives the items "cut", a separator and a submenu titled "More" that owns `inner`. The pushes
// chain because each one returns the menu by value.
PopupMenu with_submenu(PopupMenu inner) {
  return PopupMenu{}.push(item("cut")).push(Separator{}).push(
      Submenu{.title = "More", .menu = std::make_shared<const PopupMenu>(std::move(inner))});
}

TEST(PopupMenu, ValidationOverTheWholeTree) {
  struct Case {
    const char* name;
    PopupMenu menu;
    std::optional<std::string> error;
  };
  // In the submenu case the helper's own "cut" is recorded first, so the nested "cut" is the
  // duplicate.
  const std::vector<Case> cases = {
      {"unique ids", with_submenu(PopupMenu{}.push(item("copy"))), std::nullopt},
      {"one blank is an id", PopupMenu{}.push(item(" ")), std::nullopt},
      {"empty id", PopupMenu{}.push(item("")), "an item has an empty id"},
      {"duplicate at the top", PopupMenu{}.push(item("cut")).push(item("cut")), "duplicate item id \"cut\""},
      {"duplicate across a submenu", with_submenu(PopupMenu{}.push(item("cut"))), "duplicate item id \"cut\""},
      {"the id is quoted and escaped", PopupMenu{}.push(item("a\"b")).push(item("a\"b")),
       "duplicate item id \"a\\\"b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new set for each case; a shared one would report "cut" as a duplicate as soon as a second
    // case used it.
    std::set<std::string, std::less<>> seen;
    const auto result = c.menu.validate(seen);
    if (c.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), *c.error);
    } else {
      EXPECT_TRUE(result);
    }
  }
}

TEST(PopupMenu, FindsItemsInsideSubmenusButNeverSeparators) {
  const PopupMenu menu = with_submenu(PopupMenu{}.push(item("paste", false)));
  ASSERT_NE(menu.find("paste"), nullptr);
  // Being disabled does not hide an item from the lookup.
  EXPECT_FALSE(menu.find("paste")->enabled);
  EXPECT_NE(menu.find("cut"), nullptr);
  EXPECT_EQ(menu.find(""), nullptr);
  // "More" is a submenu's title, and titles are not searched.
  EXPECT_EQ(menu.find("More"), nullptr);
}

TEST(PopupMenu, Json) {
  PopupMenu menu = with_submenu(PopupMenu{}.push(MenuItem{.id = "b", .title = "Bold", .symbol = "bold",
                                                          .key_equivalent = "ctrl+b", .checked = true}));
  menu.selected = "cut";
  // Compared as text, so field order counts. Unset symbol and keyEquivalent are left out, while
  // enabled and checked are written even at their defaults.
  EXPECT_EQ(menu.to_json(),
            "{\"items\":[{\"id\":\"cut\",\"title\":\"T\",\"enabled\":true,\"checked\":false},{\"separator\":true},"
            "{\"submenu\":\"More\",\"menu\":{\"items\":[{\"id\":\"b\",\"title\":\"Bold\",\"enabled\":true,"
            "\"checked\":true,\"keyEquivalent\":\"ctrl+b\",\"symbol\":\"bold\"}]}}],\"selected\":\"cut\"}");
  EXPECT_EQ(PopupMenu{}.to_json(), "{\"items\":[]}");
}

TEST(PopupMenu, OpenRecordPlacement) {
  struct Case {
    const char* name;
    std::optional<std::string> selected;
    bool anchored;
    std::optional<std::string> highlighted;
    float y, min_width;
  };
  // Every case uses the anchor x 5, y 10, width 50, height 20: below it means y 10 + 20 = 30, and
  // over it y 10. The width becomes the minimum width for an element anchor only.
  const std::vector<Case> cases = {
      {"an element anchor opens below it", std::nullopt, true, std::nullopt, 30, 50},
      {"a top-level choice opens over it", "cut", true, "cut", 10, 50},
      {"a choice inside a submenu highlights nothing", "b", true, std::nullopt, 30, 50},
      {"a point anchor", std::nullopt, false, std::nullopt, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupMenu menu = with_submenu(PopupMenu{}.push(item("b")));
    menu.selected = c.selected;
    const OpenPopup open = OpenPopup::make(std::move(menu), c.anchored, {5, 10, 50, 20});
    EXPECT_EQ(open.highlighted, c.highlighted);
    EXPECT_EQ(open.x, 5);
    EXPECT_EQ(open.y, c.y);
    EXPECT_EQ(open.min_width, c.min_width);
    EXPECT_EQ(open.anchor, (AnchorRect{5, 10, 50, 20}));
  }
}

}  // namespace
}  // namespace kelp::window_state
