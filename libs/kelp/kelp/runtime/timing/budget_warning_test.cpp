#include "kelp/runtime/timing/budget_warning.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace kelp::runtime::timing {
namespace {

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
  const std::optional<std::string> next = warner.over_budget(t0 + milliseconds(1000), table, {}, 10, 8);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->ends_with(" (1 more over budget since the last line)")) << *next;
  const std::optional<std::string> after = warner.over_budget(t0 + milliseconds(2500), table, {}, 10, 8);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->ends_with("since the last line)"));
}

}  // namespace
}  // namespace kelp::runtime::timing
