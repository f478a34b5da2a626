/*
 * Runs the content lookup over trees of a single branch, each written as a list of keys, and
 * compares the index it returns.
 */
#include "kelp/commit/apply/playground_slot.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"

namespace kelp::commit::apply {
namespace {

// A chain of nodes, each the child of the one before, by own key.
FlatList chain(const std::vector<std::optional<std::string>>& keys) {
  FlatList nodes;
  // The parent is the index just before, so the content under a holder is the index after it.
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    nodes.push_back({.parent = i == 0 ? std::nullopt : std::optional<std::uint32_t>(i - 1), .key = keys[i]});
  return nodes;
}

TEST(PlaygroundSlot, TheContentIsTheFirstNodeHeldByAStageTheMarginOrTheClosedView) {
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> keys;
    std::uint32_t want;
  };
  // A key that is no valid stage key falls back to the frame rule: 1 after "kelp-frame", as for
  // the lone plus sign, and 0 after "app", as for 4294967296, one past the largest accepted
  // number. With a margin inside a margin, index 2 is skipped for its own key and index 3 is found
  // through it.
  const std::vector<Case> cases{
      {"an empty list", {}, 0},
      {"a frame-wrapped tree without a stage", {"kelp-frame", "app"}, 1},
      {"a tree without frame or stage", {"app", "x"}, 0},
      {"a stage of eight digits", {"kelp-frame", "playground-stage-12345678", "story"}, 2},
      {"a stage with a plus sign", {"kelp-frame", "playground-stage-+7", "story"}, 2},
      {"a stage of a lone plus sign", {"kelp-frame", "playground-stage-+", "story"}, 1},
      {"a stage of a negative number", {"kelp-frame", "playground-stage--12", "story"}, 1},
      {"a stage beyond 32 bits", {"app", "playground-stage-4294967296", "story"}, 0},
      {"a stage at the edge of 32 bits", {"app", "playground-stage-4294967295", "story"}, 2},
      {"the margin's content", {"kelp-frame", "playground-margin", "x"}, 2},
      {"a margin inside the margin is passed over", {"app", "playground-margin", "playground-margin", "x"}, 3},
      {"the closed view's content", {"app", "playground-closed", "y"}, 2},
      {"an unkeyed node under a stage", {"app", "playground-stage-3", std::nullopt}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(playground_content(chain(c.keys)), c.want) << c.name;
}

}  // namespace
}  // namespace kelp::commit::apply
