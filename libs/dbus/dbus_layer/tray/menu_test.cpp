/*
 * Tests the menu model without a bus. One test follows order, revisions and change notices through
 * insertions, edits and a removal; the other checks that refused changes report their error and
 * leave the menu as it was. Both compare the order through a helper that turns the menu into a
 * list of ids.
 */
#include "dbus_layer/tray/menu.h"

#include <gtest/gtest.h>

namespace dbus_layer::tray {
namespace {

std::vector<std::string> ids(const Menu& menu) {
  std::vector<std::string> out;
  // A separator has an empty id, so a dash stands for it in the expected lists.
  for (const auto& item : menu.items()) out.push_back(item.is_separator() ? "-" : item.id());
  return out;
}

TEST(TrayMenuModel, InsertsAndRemovesItemsInOrder) {
  Menu menu;
  auto open = MenuItem::standard("open", "Open", true);
  auto quit = MenuItem::standard("quit", "Quit", true);
  auto line = MenuItem::separator();
  auto restart = MenuItem::standard("restart", "Restart", true);
  std::vector<std::uint32_t> layouts;
  std::vector<std::int32_t> changes;
  menu.on_change([&](std::uint32_t r) { layouts.push_back(r); }, [&](std::int32_t n) { changes.push_back(n); });
  ASSERT_TRUE(menu.append(open));
  ASSERT_TRUE(menu.append(line));
  ASSERT_TRUE(menu.append(quit));
  ASSERT_TRUE(menu.insert(restart, 0));
  EXPECT_EQ(ids(menu), (std::vector<std::string>{"restart", "open", "-", "quit"}));
  // A new menu is at revision 1, so four insertions report 2, 3, 4 and 5.
  EXPECT_EQ(layouts, (std::vector<std::uint32_t>{2, 3, 4, 5}));
  EXPECT_EQ(menu.revision(), 5u);

  restart.set_text("Restart (1.5.0)");
  restart.set_text("Restart (1.5.0)");  // unchanged: no notice
  restart.set_enabled(false);
  EXPECT_EQ(changes, (std::vector<std::int32_t>{restart.number(), restart.number()}));
  // The menu returns handles to the same state, so edits made through restart show in its entry.
  EXPECT_EQ(menu.items()[0].text(), "Restart (1.5.0)");
  EXPECT_FALSE(menu.items()[0].enabled());

  ASSERT_TRUE(menu.remove(restart));
  restart.set_text("not shown");  // an item out of the menu tells no one
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_EQ(ids(menu), (std::vector<std::string>{"open", "-", "quit"}));
}

TEST(TrayMenuModel, RefusesImpossibleChanges) {
  Menu menu;
  auto open = MenuItem::standard("open", "Open", true);
  auto other = MenuItem::standard("other", "Other", true);
  ASSERT_TRUE(menu.append(open));
  struct Case {
    std::expected<void, base::Error> result;
    const char* error;
  };
  // The calls run while the array is built, against a menu that holds only open: position 2 is
  // past its size of 1, while 1 would have been accepted.
  const Case cases[] = {
      {menu.append(open), "the item is already in the menu"},
      {menu.insert(other, 2), "the position is past the end of the menu"},
      {menu.remove(other), "the item is not in the menu"},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().message(), c.error);
  }
  EXPECT_EQ(ids(menu), (std::vector<std::string>{"open"}));
  EXPECT_NE(open.number(), other.number());
  EXPECT_NE(open.number(), 0);
}

}  // namespace
}  // namespace dbus_layer::tray
