/*
 * Turns two environment variables into optional millisecond values, read on first use and kept for
 * the life of the process. Unset, malformed or non-positive text ends up as no value, which
 * `slow_ms` replaces with its default.
 */
#include "kelp/runtime/timing/settings.h"

#include <charconv>
#include <cstdlib>

#include "base/utf8.h"
#include "base/white_space.h"

namespace kelp::runtime::timing {
namespace {

std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  if (!base::is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace

std::optional<double> parse_positive_ms(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view t = base::trim_white_space(*text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);  // from_chars takes no plus sign
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The end check refuses trailing text: `8ms` parses as 8 but stops before the `m`.
  if (t.empty() || error != std::errc() || end != t.data() + t.size()) return std::nullopt;
  // Written as a negation so that NaN, which `from_chars` accepts, is refused too.
  if (!(value > 0)) return std::nullopt;
  return value;
}

std::optional<double> commit_budget_ms() {
  static const std::optional<double> budget = parse_positive_ms(environment("KELP_COMMIT_BUDGET_MS"));
  return budget;
}

double slow_ms() {
  static const double slow = parse_positive_ms(environment("KELP_PERF_SLOW_MS")).value_or(kDefaultSlowMs);
  return slow;
}

}  // namespace kelp::runtime::timing
