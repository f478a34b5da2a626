#pragma once
// The developer warning printed when a commit takes longer than
// `KELP_COMMIT_BUDGET_MS`: where the time went, and why the commit ran. At
// most one line a second per thread; the commits over budget in between are
// counted and named in the next line.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kelp/runtime/timing/clock.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/runtime/timing/settings.h"

namespace kelp::runtime::timing {

// "kelp: commit took 12.3 ms, over KELP_COMMIT_BUDGET_MS=8: view 2.0, layout
// 6.0 (text 4.0), apply 4.3 ms", then "; most in " the heaviest of the view,
// layout without text, text and apply (ties to the later) with its share,
// "; committed for " the reasons, and the number suppressed since the last line.
std::string commit_budget_message(const PhaseTable& table, std::span<const std::string_view> reasons,
                                  std::uint32_t suppressed, double total_ms, double budget_ms);

// The one-line-a-second policy of one thread.
class BudgetWarner {
 public:
  // The line to print for a commit over budget that ended at `now`, or none
  // when a line was printed less than a second ago (the commit is counted).
  std::optional<std::string> over_budget(Instant now, const PhaseTable& table,
                                         std::span<const std::string_view> reasons, double total_ms,
                                         double budget_ms);

 private:
  std::optional<Instant> last_line_;
  std::uint32_t suppressed_ = 0;
};

// Around one commit on the UI thread. The outermost commit of the thread
// zeroes `perf_phase_ms` when it starts; when it ends over the budget, its
// warning line is given (at most one a second per thread). Nested commits
// neither reset the table nor warn.
class CommitBudgetGuard {
 public:
  explicit CommitBudgetGuard(std::optional<double> budget_ms = commit_budget_ms());
  CommitBudgetGuard(const CommitBudgetGuard&) = delete;
  CommitBudgetGuard& operator=(const CommitBudgetGuard&) = delete;
  ~CommitBudgetGuard();

  bool outermost() const { return outermost_; }
  // The commit can overrun a budget: it is the outermost and a budget is set.
  bool watched() const { return outermost_ && budget_ms_.has_value(); }
  // Ends the commit: the line to print, when it is the outermost, a budget is
  // set, it ran over it and the thread printed no line in the last second.
  std::optional<std::string> finish(std::span<const std::string_view> reasons);

 private:
  std::optional<double> budget_ms_;
  bool outermost_ = false;
  bool finished_ = false;
  Instant start_{};
};

// Writes the line and a line feed to standard error.
void print_budget_warning(const std::string& line);

}  // namespace kelp::runtime::timing
