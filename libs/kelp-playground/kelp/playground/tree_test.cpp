/*
 * Checks how a session's stories turn into sidebar rows and how the queries on those rows behave.
 * Each test builds a session from a Declared, changes its fields (collapsed groups, filter text,
 * group cursor) directly, and compares what tree::rows or the live:: queries then return. No
 * window or frame is involved, so a change to a field shows in the very next call.
 */
#include "kelp/playground/tree.h"

#include <gtest/gtest.h>

#include "kelp/playground/names.h"
#include "kelp/playground/testing/sessions.h"

namespace kelp::playground {
namespace {

using testing::Declared;

// The rows as text: a group as its path, a story as its leaf label, each
// after its depth in dots.
std::vector<std::string> shown(const LiveSession& s) {
  std::vector<std::string> out;
  for (const TreeRow& r : tree::rows(s)) {
    if (const auto* g = std::get_if<GroupRow>(&r)) {
      out.push_back(std::string(g->depth, '.') + std::string(g->path));
    } else {
      const auto& st = std::get<StoryRow>(r);
      out.push_back(std::string(st.depth, '.') + std::string(tree::leaf_label(s.name_of(st.index))));
    }
  }
  return out;
}

using Rows = std::vector<std::string>;

TEST(StoryTree, RowsFollowTheDisplayOrder) {
  // `want` uses the notation of shown(): with A/x and A/B/y declared, group A is "A", its story
  // ".x", the subgroup ".A/B" with its full path, and the story below that "..y".
  const struct {
    const char* name;
    Declared declared;
    std::vector<std::string> collapsed;
    std::string filter;
    Rows want;
  } cases[] = {
      {"nested group after its parent's story", {.stories = {"A/x", "A/B/y"}}, {}, "", {"A", ".x", ".A/B", "..y"}},
      {"a scene under Scenes", {.scenes = {"Button"}}, {}, "", {"Scenes", ".Button"}},
      {"collapsing A hides everything below it", {.stories = {"A/B/C"}}, {"A"}, "", {"A"}},
      {"a collapsed subgroup keeps its header", {.stories = {"A/x", "A/B/y"}}, {"A/B"}, "", {"A", ".x", ".A/B"}},
      {"a filter opens collapsed groups", {.stories = {"A/x", "A/B/y"}}, {"A"}, "y", {"A", ".A/B", "..y"}},
      {"spaces alone are a blank filter", {.stories = {"A/x"}}, {"A"}, "   ", {"A"}},
      {"every word must occur", {.stories = {"Card/Dialog", "Card/Menu"}}, {}, "dia card", {"Card", ".Dialog"}},
      {"a word that matches nothing", {.stories = {"Card/Dialog"}}, {}, "cardd", {}},
      {"a story declared between keeps its group together", {.stories = {"A/y", "B/x", "A/z"}}, {}, "",
       {"A", ".y", ".z", "B", ".x"}},
      {"declared group order first", {.scenes = {"S"}, .stories = {"P", "Z/q"}, .spec = {.group_order = {"Pages"}}},
       {}, "", {"Pages", ".P", "Scenes", ".S", "Z", ".q"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh session, so neither collapsed groups nor a filter carries over to the
    // next.
    auto s = testing::session(c.declared);
    ASSERT_NE(s, nullptr) << c.name;
    s->collapsed = c.collapsed;
    s->record.filter.reset_text(c.filter);
    EXPECT_EQ(shown(*s), c.want) << c.name;
  }
}

TEST(StoryTree, GroupPathsAndSavedLists) {
  auto s = testing::session(Declared{.stories = {"a/b/x", "c/y"}});
  EXPECT_EQ(live::group_paths(*s), (std::vector<std::string>{"a", "a/b", "c"}));
  // Restoring drops "gone", which names no group here, and puts the others in display order: {c,
  // a} becomes {a, c}.
  live::restore_groups(*s, {"c", "a", "gone"});
  EXPECT_EQ(s->collapsed, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(live::saved_groups(*s), (std::vector<std::string>{"a", "c"}));
  // With groups collapsed by default the saved list names the open groups instead. Of a, a/b and
  // c, saving {a, c} leaves only a/b collapsed, and saved_groups gives back the complement.
  s->groups_collapsed_by_default = true;
  live::restore_groups(*s, {"c", "a"});
  EXPECT_EQ(s->collapsed, (std::vector<std::string>{"a/b"}));
  EXPECT_EQ(live::saved_groups(*s), (std::vector<std::string>{"a", "c"}));
}

TEST(StoryTree, FilterQueries) {
  auto s = testing::session(Declared{.stories = {"Card/Dialog", "Card/Menu"}});
  // No value means that the selection can stay as it is.
  EXPECT_EQ(live::pick_visible_story(*s), std::nullopt) << "the selected story is listed";
  s->record.filter.reset_text("menu");
  EXPECT_EQ(s->name_of(*live::pick_visible_story(*s)), "Card/Menu");
  EXPECT_EQ(s->name_of(*live::first_story_row(*s)), "Card/Menu");
  s->record.filter.reset_text("");
  // With the cursor on a group the selected story does not count, even though the blank filter
  // lists it, so the first listed story is picked.
  s->cursor_group = "Card";
  EXPECT_EQ(s->name_of(*live::pick_visible_story(*s)), "Card/Dialog") << "a group holds the cursor";
  const auto empty = testing::session(Declared{});
  EXPECT_EQ(live::first_story_row(*empty), std::nullopt);
  EXPECT_EQ(live::pick_visible_story(*empty), std::nullopt);
  EXPECT_TRUE(empty->order.empty());
}

}  // namespace
}  // namespace kelp::playground
