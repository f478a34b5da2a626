#pragma once
// The two timing settings of the environment, each read once per process:
// `KELP_COMMIT_BUDGET_MS`, the commit time above which a slow-commit warning
// is printed (and phase times are kept for it), and `KELP_PERF_SLOW_MS`, the
// time above which an interaction counts as slow.

#include <optional>
#include <string_view>

namespace kelp::runtime::timing {

inline constexpr double kDefaultSlowMs = 16.666666666666668;  // one frame at 60 Hz

// A setting's text as a number of milliseconds above 0: white space around it
// is ignored; anything else (no text, not a number, 0, negative, NaN) is none.
std::optional<double> parse_positive_ms(std::optional<std::string_view> text);

std::optional<double> commit_budget_ms();
double slow_ms();

}  // namespace kelp::runtime::timing
