/*
 * Checks the fold-hold filter in two stages: which held targets count as finished, then which
 * pending requests are dropped for them. The plain structs below carry the members the templates
 * read, so no runtime is needed. Survivors are told apart by their target key, which the filter
 * itself never reads.
 */
#include "kelp/commit/scroll_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <unordered_map>

namespace kelp::commit::fold_hold {
namespace {

struct Request {
  std::string viewport_key;
  std::optional<std::string> inner_key;
  std::string target_key;
};
struct Follower {
  std::optional<float> fold_factor;
  float shown_extent = 0, target_extent = 0;
};
// An integer rather than a bool, since the filter compares the member with zero.
struct State {
  std::uint8_t follows_end = 0;
};

TEST(FoldHold, FinishedWhenTheFoldedRestIsBelowHalfAPoint) {
  struct Case {
    float fold, shown, target;
    bool finished;
  };
  // The product is (1 - fold) x (shown - target): the second case gives 0.5 x 1 = 0.5, which the
  // strict comparison refuses, and the third 0.5 x 0.9 = 0.45, which passes. A NaN fails every
  // comparison, so it stays unfinished.
  for (Case c : std::vector<Case>{{1, 100, 10, true},        // fully folded: product 0
                                  {0.5f, 11, 10, false},     // exactly 0.5 is not finished
                                  {0.5f, 10.9f, 10, true},
                                  {0, 5, 10, true},          // shown below the target: negative
                                  {0, NAN, 10, false}}) {
    EXPECT_EQ(folded(c.fold, c.shown, c.target), c.finished) << c.fold << " " << c.shown;
  }
  const std::map<std::uint64_t, std::string> held{{1, "a"}, {2, "b"}, {3, "c"}};
  const std::unordered_map<std::uint64_t, Follower> followers{{1, {1.0f, 50, 10}}, {2, {std::nullopt, 10, 10}}};
  // The result holds views into the strings of `held`, so the map has to outlive it.
  EXPECT_EQ(finished_targets(held, followers), std::vector<std::string_view>{"a"})
      << "no fold factor, or no follower, never finishes";
  EXPECT_TRUE(finished_targets(held, std::unordered_map<std::uint64_t, Follower>{}).empty());
}

TEST(FoldHold, DropsOnlyFinishedTargetsInViewportsThatFollowTheirEnd) {
  const std::map<std::uint64_t, std::string> held{{7, "list/row9/field"}};
  // The product is (1 - 1) x (40 - 20) = 0, so row 7 is finished and each request below turns on
  // its own keys and viewport state.
  const std::unordered_map<std::uint64_t, Follower> followers{{7, {1.0f, 40, 20}}};
  const std::unordered_map<std::string, std::uint64_t> paths{{"chat", 100}, {"side", 101}, {"bare", 102}};
  const std::unordered_map<std::uint64_t, State> states{{100, {1}}, {101, {0}}};
  std::vector<Request> pending{
      {"chat", std::nullopt, "A"},          // no inner key path: stays
      {"chat", "list/row9/field", "B"},     // finished, follows its end: dropped
      {"side", "list/row9/field", "C"},     // does not follow its end: stays
      {"chat", "list/row9/field", "D"},     // dropped
      {"bare", "list/row9/field", "E"},     // no scroll state: stays
      {"gone", "list/row9/field", "F"},     // viewport not in the path map: stays
      {"chat", "list/row9/other", "G"},     // another inner key: stays
  };
  // Indices 1 and 3 are collected and erased from the back, so removing 3 leaves 1 valid and the
  // rest keep their order.
  filter_requests(pending, held, followers, paths, states);
  std::vector<std::string> left;
  for (const Request& r : pending) left.push_back(r.target_key);
  EXPECT_EQ(left, (std::vector<std::string>{"A", "C", "E", "F", "G"}));
}

}  // namespace
}  // namespace kelp::commit::fold_hold
