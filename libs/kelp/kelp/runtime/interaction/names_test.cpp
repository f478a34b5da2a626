/*
 * Checks how key paths are cut down to short names with few distinct values, and how an interner
 * shares them. The first test calls the free function through a small wrapper, while the others go
 * through a fresh interner each, so counts and pointers in one test don't depend on another.
 */
#include "kelp/runtime/interaction/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::runtime::interaction::names {
namespace {

std::string name(std::string_view path, std::size_t keep) {
  std::string out;
  control_name(path, keep, out);
  return out;
}

TEST(InteractionNames, ControlName) {
  struct Case {
    std::string_view path;
    std::size_t keep;
    std::string want;
  };
  // Position segments such as "#3" are dropped before the last `keep` segments are taken, so
  // "settings/#3/row-17/toggle" still yields three. A segment holding a space becomes "~", the two
  // bytes of an accented letter become one "_", and a 40-character segment is cut to 32.
  const std::vector<Case> cases = {
      {"settings/#3/row-17/toggle", 3, "settings/row-*/toggle"},
      {"settings/#3/row-17/toggle", 1, "toggle"},
      {"item-550e8400", 3, "item-*"},
      {"a1b2", 3, "a*b*"},
      {"v2.10.3", 3, "v*.*.*"},
      {"order 66", 3, "~"},
      {"caf\xc3\xa9", 3, "caf_"},
      {"nbsp\xc2\xa0here", 3, "~"},
      {std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"), 3, "abcdefghijklmnopqrstuvwxyzABCDEF"},
      {"#1/#2", 3, ""},
      {"app/main/settings/audio/devices", 4, "main/settings/audio/devices"},
      {"a//b/", 3, "a/b"},
      {"x/12345678abc", 3, "x/*"},
  };
  for (const Case& c : cases) EXPECT_EQ(name(c.path, c.keep), c.want) << c.path;
}

TEST(InteractionNames, ControlRouteAndPlainNames) {
  NameInterner names;
  struct Case {
    std::optional<std::string_view> element, modal;
    std::string want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, "root"},
      {"#0/#1", std::nullopt, "root"},
      {"#0/#1", "#2", "root+modal:*"},
      {"app/panel/list/row-3/delete", "app/confirm", "list/row-*/delete+modal:confirm"},
  };
  for (const Case& c : cases) EXPECT_EQ(names.control_name_arc(c.element, c.modal).view(), c.want) << c.want;
  EXPECT_EQ(names.route_name("app/main/settings/audio/devices").view(), "main/settings/audio/devices");
  // An empty route stays empty, unlike a control name, which falls back to "root".
  EXPECT_EQ(names.route_name("#0").view(), "");
  EXPECT_EQ(names.plain_name("window").view(), "window");
}

TEST(InteractionNames, EquivalentControlsShareOneInternedName) {
  NameInterner names;
  const Name a = names.control_name_arc("list/row-3/delete", std::nullopt);
  const Name b = names.control_name_arc("list/row-17/delete", std::nullopt);
  // Compares the pointers, not the characters: row-3 and row-17 both reduce to "row-*" and must
  // share one allocation.
  EXPECT_EQ(a.text.get(), b.text.get());
  EXPECT_EQ(a.hash, b.hash);
  EXPECT_EQ(names.size(), 1u);
  EXPECT_NE(names.plain_name("other").text.get(), a.text.get());
}

}  // namespace
}  // namespace kelp::runtime::interaction::names
