/*
 * Builds the warning line for a slow commit and limits how often one is given. `over_budget`
 * either counts the commit and returns nothing, or formats a line that includes the count so far
 * and starts a new one-second window. The formatting keeps no state, so the message can be checked
 * apart from the limit.
 */
#include "kelp/runtime/timing/budget_warning.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace kelp::runtime::timing {
namespace {

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Gives the fewest digits that read back as the same value, so a budget of 8.0 prints as "8" and
// 12.5 as "12.5".
std::string shortest(double v) {
  char buf[64];
  const auto [end, error] = std::to_chars(buf, buf + sizeof buf, v);
  return error == std::errc() ? std::string(buf, end) : fixed(v, 1);
}

struct Heaviest {
  std::string_view name;
  double ms = 0;
};

Heaviest heaviest_phase(const PhaseTable& t) {
  const std::array<Heaviest, 4> candidates = {{
      {"the view", t[0]},
      {"layout", std::max(t[2] - t[3], 0.0)},
      {"text", t[3]},
      {"apply", t[5]},
  }};
  Heaviest best = candidates[0];
  for (const Heaviest& c : std::span(candidates).subspan(1)) {
    if (!(best.ms > c.ms)) best = c;  // ties go to the later candidate
  }
  return best;
}

}  // namespace

std::string commit_budget_message(const PhaseTable& t, std::span<const std::string_view> reasons,
                                  std::uint32_t suppressed, double total_ms, double budget_ms) {
  std::string line = "kelp: commit took " + fixed(total_ms, 1) + " ms, over KELP_COMMIT_BUDGET_MS=" +
                     shortest(budget_ms) + ": view " + fixed(t[0], 1) + ", layout " + fixed(t[2], 1) + " (text " +
                     fixed(t[3], 1) + "), apply " + fixed(t[5], 1) + " ms";
  const Heaviest heaviest = heaviest_phase(t);
  // With no phase measured there is no heaviest one to name, and the clause is left out.
  if (heaviest.ms > 0) {
    line += "; most in " + std::string(heaviest.name) + " (" + fixed(heaviest.ms * 100 / total_ms, 0) + "%)";
  }
  if (!reasons.empty()) {
    line += "; committed for ";
    for (std::size_t i = 0; i < reasons.size(); ++i) {
      if (i > 0) line += ", ";
      line += reasons[i];
    }
  }
  if (suppressed > 0) line += " (" + std::to_string(suppressed) + " more over budget since the last line)";
  return line;
}

std::optional<std::string> BudgetWarner::over_budget(Instant now, const PhaseTable& table,
                                                     std::span<const std::string_view> reasons, double total_ms,
                                                     double budget_ms) {
  // Only a returned line moves `last_line_`, so a steady run of slow commits cannot postpone the
  // next warning. A gap of exactly one second is enough.
  if (last_line_ && now - *last_line_ < std::chrono::seconds(1)) {
    ++suppressed_;
    return std::nullopt;
  }
  std::string line = commit_budget_message(table, reasons, suppressed_, total_ms, budget_ms);
  last_line_ = now;
  suppressed_ = 0;
  return line;
}

}  // namespace kelp::runtime::timing
