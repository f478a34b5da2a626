/*
 * Runs sequences of texts through the plan and checks the ids, the entering marks and the sense of
 * the roll. The steps of a sequence share the thread's cache, so each one is matched against the
 * text before it. Every sequence has its own key, which lets its ids start at 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kelp/commit/commit_scope.h"
#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp_kit {
namespace {

struct PlanStep {
  const char* text;
  std::optional<double> value;
  std::vector<ClusterPlan> want;
  bool decreasing;
};

void plan_test_steps(const std::string& key, bool numeric, const std::vector<PlanStep>& steps) {
  for (const PlanStep& s : steps) {
    const RollPlan got = RollingText::plan(key, s.text, numeric, s.value);
    EXPECT_EQ(got.clusters, s.want) << key << " " << s.text;
    EXPECT_EQ(got.decreasing, s.decreasing) << key << " " << s.text;
  }
}

TEST(RollingPlanTest, ClustersKeepTheirIdsAndNewOnesEnter) {
  // The first sight of a key shows its clusters at once.
  plan_test_steps("plan-numeric", true,
                  {{"10", std::nullopt, {{"1", 1, false}, {"0", 2, false}}, false},
                   {"100", std::nullopt, {{"1", 3, true}, {"0", 4, true}, {"0", 2, false}}, false}});
  // The empty text leaves no clusters, but the last id stays 3. That still counts as history, so
  // the 7 rolls in with id 4 instead of appearing at once.
  plan_test_steps("plan-text", false,
                  {{"10", std::nullopt, {{"1", 1, false}, {"0", 2, false}}, false},
                   {"100", std::nullopt, {{"1", 1, false}, {"0", 2, false}, {"0", 3, true}}, false},
                   {"", std::nullopt, {}, false},
                   {"7", std::nullopt, {{"7", 4, true}}, false}});
}

TEST(RollingPlanTest, AFallingValueReversesTheRollAndANonFiniteOneIsNotKept) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ids are not reused: the 4 that returns in the third step gets 7, not its earlier 5.
  plan_test_steps("plan-value", true,
                  {{"1,234", 1234, {{"1", 1, false}, {",", 2, false}, {"2", 3, false}, {"3", 4, false}, {"4", 5, false}},
                    false},
                   {"1,235", 1235, {{"1", 1, false}, {",", 2, false}, {"2", 3, false}, {"3", 4, false}, {"5", 6, true}},
                    false},
                   {"1,234", 1234, {{"1", 1, false}, {",", 2, false}, {"2", 3, false}, {"3", 4, false}, {"4", 7, true}},
                    true},
                   {"NaN", nan, {{"N", 8, true}, {"a", 9, true}, {"N", 10, true}}, false},
                   // Compared with 1234, the last finite value.
                   {"1,233", 1233, {{"1", 11, true}, {",", 12, true}, {"2", 13, true}, {"3", 14, true}, {"3", 15, true}},
                    true}});
}

TEST(RollingPlanTest, EveryBuildOfOneCommitGivesTheSameIds) {
  {
    // The block ends the first commit before the second guard is made, so the second commit's
    // snapshot holds the 10 with ids 1 and 2.
    const kelp::commit::CommitScopeGuard commit;
    RollingText::plan("plan-commit", "10", true, std::nullopt);
  }
  const kelp::commit::CommitScopeGuard commit;
  const std::vector<ClusterPlan> want{{"1", 3, true}, {"0", 4, true}, {"0", 2, false}};
  // Without the snapshot the second of these builds would match 100 against itself and mark
  // nothing as entering.
  EXPECT_EQ(RollingText::plan("plan-commit", "100", true, std::nullopt).clusters, want);
  // A second build starts from the same snapshot and hands out no new ids.
  EXPECT_EQ(RollingText::plan("plan-commit", "100", true, std::nullopt).clusters, want);
}

}  // namespace
}  // namespace kelp_kit
