/*
 * Checks the budget warning at three levels: the wording of the line, the limit of one line a
 * second, and the guard placed around nested commits. The first two pass in their times directly,
 * while the guard test replaces the thread's clock and advances it by hand. That test depends on
 * its order of steps, because the warning limit and the phase table outlive a single guard.
 */
#include "kelp/runtime/timing/budget_warning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "kelp/runtime/testing/manual_clock.h"

namespace kelp::runtime::timing {
namespace {

// In the first case layout without text is 6.0 - 4.0 = 2.0, so apply leads with 4.34 of 12.34 ms,
// or 35%. In the second, view and layout without text both come to 3.0, and the later one is named
// with 24%.
TEST(CommitBudget, Message) {
  struct Case {
    std::string name;
    PhaseTable table;
    std::vector<std::string_view> reasons;
    std::uint32_t suppressed;
    double total, budget;
    std::string want;
  };
  const std::string head = "kelp: commit took 12.3 ms, over KELP_COMMIT_BUDGET_MS=8: ";
  const std::vector<Case> cases = {
      {"apply heaviest", {2.0, 0, 6.0, 4.0, 0, 4.34}, {}, 0, 12.34, 8,
       head + "view 2.0, layout 6.0 (text 4.0), apply 4.3 ms; most in apply (35%)"},
      {"view and layout tie: the later wins", {3.0, 0, 5.0, 2.0, 0, 0}, {}, 0, 12.34, 8,
       head + "view 3.0, layout 5.0 (text 2.0), apply 0.0 ms; most in layout (24%)"},
      {"nothing measured", {}, {}, 0, 12.34, 8, head + "view 0.0, layout 0.0 (text 0.0), apply 0.0 ms"},
      {"reasons and suppressed lines", {}, {"input", "relayout"}, 1, 12.34, 12.5,
       "kelp: commit took 12.3 ms, over KELP_COMMIT_BUDGET_MS=12.5: view 0.0, layout 0.0 (text 0.0), apply 0.0 ms"
       "; committed for input, relayout (1 more over budget since the last line)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(commit_budget_message(c.table, c.reasons, c.suppressed, c.total, c.budget), c.want) << c.name;
  }
}

TEST(CommitBudget, OneLineASecond) {
  using std::chrono::milliseconds;
  BudgetWarner warner;
  const Instant t0{};
  const PhaseTable table{};
  EXPECT_TRUE(warner.over_budget(t0, table, {}, 10, 8));
  EXPECT_FALSE(warner.over_budget(t0 + milliseconds(400), table, {}, 10, 8));
  // Exactly 1000 ms after the first line is no longer within the second, so a line is given and
  // carries the one commit counted at 400 ms.
  const std::optional<std::string> next = warner.over_budget(t0 + milliseconds(1000), table, {}, 10, 8);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->ends_with(" (1 more over budget since the last line)")) << *next;
  // The previous line reset the count, and nothing was held back in the 1500 ms since, so the
  // suffix must be gone.
  const std::optional<std::string> after = warner.over_budget(t0 + milliseconds(2500), table, {}, 10, 8);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->ends_with("since the last line)"));
}

}  // namespace
}  // namespace kelp::runtime::timing

namespace kelp::runtime::timing {
namespace {

using StepClock = runtime::testing::ManualClock;

TEST(CommitBudget, OnlyTheOutermostCommitResetsAndWarns) {
  using std::chrono::milliseconds;
  StepClock clock;
  const ThreadClockScope scope(clock);
  clock.at += std::chrono::hours(1);  // well past any line an earlier test printed
  // Filled with nonzero values so that the zeroing by the outermost guard can be seen.
  perf_phase_ms() = PhaseTable{9, 9, 9, 9, 9, 9};
  CommitBudgetGuard outer(8.0);
  EXPECT_TRUE(outer.outermost());
  EXPECT_EQ(perf_phase_ms(), PhaseTable{});  // zeroed at the outermost start
  perf_phase_ms()[0] = 3.0;
  {
    // `outer` is still running, which is what makes this guard nested although it has a budget of
    // its own.
    CommitBudgetGuard inner(8.0);
    EXPECT_FALSE(inner.outermost());
    EXPECT_EQ(perf_phase_ms()[0], 3.0);  // a nested commit keeps the table
    // These 20 ms also pass for `outer`, whose line below reports them; its view time of 3.0 ms is
    // then 15% of the total.
    clock.at += milliseconds(20);
    EXPECT_FALSE(inner.finish({}));  // nested: never warns
  }
  const std::vector<std::string_view> reasons = {"input"};
  const std::optional<std::string> line = outer.finish(reasons);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line,
            "kelp: commit took 20.0 ms, over KELP_COMMIT_BUDGET_MS=8: view 3.0, layout 0.0 (text 0.0), apply 0.0 ms"
            "; most in the view (15%); committed for input");

  // Under budget, or with no budget: nothing.
  auto commit = [&](std::optional<double> budget, int ms) {
    // `outer` is still in scope but finished, so each guard made here counts as an outermost
    // commit again.
    CommitBudgetGuard g(budget);
    clock.at += milliseconds(ms);
    return g.finish({});
  };
  EXPECT_FALSE(commit(8.0, 2));
  EXPECT_FALSE(commit(std::nullopt, 20));
  // Over budget again within the second: counted, then named in the next line.
  EXPECT_FALSE(commit(8.0, 10));
  // The commit just counted ended 2 + 20 + 10 = 32 ms after the printed line. This step and the
  // next commit's 10 ms bring the gap to 1042 ms, past the limit.
  clock.at += milliseconds(1000);
  const std::optional<std::string> next = commit(8.0, 10);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->ends_with("(1 more over budget since the last line)")) << *next;
}

}  // namespace
}  // namespace kelp::runtime::timing
