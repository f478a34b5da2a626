/*
 * Checks when a held target counts as finished and what that does to the pending scroll requests.
 * Held targets are joined with followers by id, and filter_requests then removes, in place, the
 * requests that name a finished target in a pinned container. The inputs are small hand-built
 * maps, and the results are compared exactly.
 */
#include "kelp/commit/scroll_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace kelp::commit::fold_hold {
namespace {

ScrollFollower follower(std::optional<float> fold, float shown, float target) {
  ScrollFollower f;
  f.fold_factor = fold;
  f.value = shown;
  f.target = target;
  return f;
}

TEST(FoldHold, FinishedWhenTheFoldedRestIsBelowHalfAPoint) {
  struct Case {
    float fold, shown, target;
    bool finished;
  };
  // The cases fit (1 - fold) * (shown - target) < 0.5: 0.5 * 0.9 = 0.45 is finished, 0.5 * 1 = 0.5
  // is not. A NaN fails the comparison, so it is not finished.
  for (Case c : std::vector<Case>{{1, 100, 10, true},        // fully folded: product 0
                                  {0.5f, 11, 10, false},     // exactly 0.5 is not finished
                                  {0.5f, 10.9f, 10, true},
                                  {0, 5, 10, true},          // shown below the target: negative
                                  {0, NAN, 10, false}}) {
    EXPECT_EQ(folded(c.fold, c.shown, c.target), c.finished) << c.fold << " " << c.shown;
  }
  const HeldTargets held{{1, "a"}, {2, "b"}, {3, "c"}};
  // Id 2 is already at its target but lacks a fold factor, and id 3 has no follower, so only "a"
  // remains.
  const Followers followers{{1, follower(1.0f, 50, 10)}, {2, follower(std::nullopt, 10, 10)}};
  EXPECT_EQ(finished_targets(held, followers), std::vector<std::string_view>{"a"})
      << "no fold factor, or no follower, never finishes";
  EXPECT_TRUE(finished_targets(held, Followers{}).empty());
}

TEST(FoldHold, DropsOnlyFinishedTargetsInViewportsThatFollowTheirEnd) {
  const HeldTargets held{{7, "list/row9/field"}};
  const Followers followers{{7, follower(1.0f, 40, 20)}};
  // A container is looked up in two steps, path to id and id to state: "gone" misses at the first,
  // "bare" at the second.
  const PathMap paths{{"chat", 100}, {"side", 101}, {"bare", 102}};
  const ScrollStates states{{100, ScrollState{.pinned = true}}, {101, ScrollState{.pinned = false}}};
  const auto request = [](std::string container, std::string target) {
    return ScrollRequest{.target = std::move(target), .container = std::move(container)};
  };
  std::vector<ScrollRequest> pending{
      request("chat", "list/row9/field"),   // finished, follows its end: dropped
      request("side", "list/row9/field"),   // does not follow its end: stays
      request("bare", "list/row9/field"),   // no scroll state: stays
      request("gone", "list/row9/field"),   // container not in the path map: stays
      request("chat", "list/row9/other"),   // another target: stays
      request("chat", "list/row9/field"),   // dropped
  };
  filter_requests(pending, held, followers, paths, states);
  std::vector<std::string> left;
  for (const ScrollRequest& r : pending) left.push_back(r.container + " " + r.target);
  // The comparison is ordered, so the survivors must also keep their order.
  EXPECT_EQ(left, (std::vector<std::string>{"side list/row9/field", "bare list/row9/field", "gone list/row9/field",
                                            "chat list/row9/other"}));
}

}  // namespace
}  // namespace kelp::commit::fold_hold
