/*
 * Checks story lookup, folding, path splitting and group names. Lookup and group tests build a
 * session from declared names and search its display order, while folding and path tests call the
 * functions directly on text. The lookup table pins down which pass finds each text and which
 * story wins when several match.
 */
#include "kelp/playground/names.h"

#include <gtest/gtest.h>

#include "kelp/playground/testing/sessions.h"

namespace kelp::playground {
namespace {

using testing::Declared;

// "Buttons" fits both a leaf and a later whole name, and the first in order wins; "primary-button"
// and "menu" are reached only by the folding pass.
TEST(StoryNames, LookupByLeafThenCaselessThenFolded) {
  const auto s = testing::session(
      Declared{.stories = {"X/Buttons", "Controls/Buttons/Primary", "Buttons", "Primary  Button!", "_Menu"}});
  ASSERT_NE(s, nullptr);
  const struct {
    const char* text;
    std::optional<std::string> want;
  } cases[] = {
      {"Primary", "Controls/Buttons/Primary"},
      {"controls/buttons/primary", "Controls/Buttons/Primary"},
      {"controls-buttons-primary", "Controls/Buttons/Primary"},
      {"Buttons", "X/Buttons"},  // first in display order, by its leaf
      {"buttons", "X/Buttons"},
      {"primary-button", "Primary  Button!"},
      {"menu", "_Menu"},
      {"Controls-Buttons-Primary", std::nullopt},  // the text itself is not folded
      {"Nothing", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::size_t> found = live::find_story(*s, c.text, s->order);
    // Stops the test on a mismatch, so neither optional is read below unless both hold a value.
    ASSERT_EQ(found.has_value(), c.want.has_value()) << c.text;
    if (found) {
      EXPECT_EQ(s->name_of(*found), *c.want) << c.text;
    }
  }
}

// "Straße" keeps its ß because folding lower-cases and does not expand letters. "--" folds to
// nothing, since a separator is never written first.
TEST(StoryNames, FoldingAndPaths) {
  const struct {
    const char* text;
    const char* folded;
  } folds[] = {{"Primary  Button!", "primary-button"}, {"_Menu", "menu"}, {"Ünïcode Straße", "ünïcode-straße"},
               {"--", ""},                           {"A/B", "a-b"}};
  for (const auto& f : folds) EXPECT_EQ(live::fold(f.text), f.folded) << f.text;
  EXPECT_EQ(tree::ancestors("A/B/C"), (std::vector<std::string_view>{"A/B/C", "A/B", "A"}));
  EXPECT_EQ(tree::path_prefixes("A/B/C"), (std::vector<std::string_view>{"A", "A/B", "A/B/C"}));
  EXPECT_EQ(tree::parent_path("A/B/C"), std::optional<std::string_view>("A/B"));
  EXPECT_EQ(tree::parent_path("A"), std::nullopt);
  EXPECT_EQ(tree::leaf_label("Controls/Buttons/Primary"), "Primary");
}

// A scene and a story without '/' get different default groups, while a path gives everything
// before its leaf.
TEST(StoryNames, GroupsOfScenesAndStories) {
  const auto s = testing::session(Declared{.scenes = {"Buttons"}, .stories = {"Card", "Controls/Buttons/Primary"}});
  const auto group = [&](std::string_view name) {
    // Dereferenced without a test, so names passed here must exist in the session.
    return std::string(live::group_of(*s, *live::find_story(*s, name, s->order)));
  };
  EXPECT_EQ(group("Buttons"), "Scenes");
  EXPECT_EQ(group("Card"), "Pages");
  EXPECT_EQ(group("Primary"), "Controls/Buttons");
}

}  // namespace
}  // namespace kelp::playground
