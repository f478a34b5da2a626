/*
 * Runs a table of names through key_from_name and compares each result, empty ones included, with
 * the expected key.
 */
#include "kelp/tooling/key_from_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kelp::tooling::key_names {
namespace {

TEST(KeyFromName, NamesFunctionKeysAndSingleCharacters) {
  // The refused names fail at different points: "F25" fits eight bits but exceeds 24, "F256"
  // overflows them, and "\xff" is not valid UTF-8. A lone "F" has no digits, so it falls through
  // to the text key.
  const struct {
    std::string_view name;
    std::optional<el::Key> key;
  } cases[] = {
      {"Enter", el::Key{el::NamedKey::Enter}},
      {"Left", el::Key{el::NamedKey::Left}},
      {"ContextMenu", el::Key{el::NamedKey::ContextMenu}},
      {"F5", el::Key{el::FunctionKey{.number = 5}}},
      {"F24", el::Key{el::FunctionKey{.number = 24}}},
      {"F+7", el::Key{el::FunctionKey{.number = 7}}},
      {"F", el::Key{el::TextKey{.text = "F"}}},
      {"é", el::Key{el::TextKey{.text = "é"}}},
      {" ", el::Key{el::TextKey{.text = " "}}},
      {"F25", std::nullopt},
      {"F0", std::nullopt},
      {"F256", std::nullopt},
      {"f5", std::nullopt},
      {"enter", std::nullopt},
      {"ab", std::nullopt},
      {"", std::nullopt},
      {"\xff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace kelp::tooling::key_names
