#include "history/account_stats.h"

#include <array>
#include <charconv>
#include <chrono>

#include "api/snippet_model/unicode_text.h"
#include "base/uuid.h"

namespace talvo::history {
namespace {

using std::chrono::sys_days;

// "%Y-%m-%d": a year of four digits, then a month and a day of one or two digits.
std::expected<sys_days, std::string> parse_date(std::string_view text) {
  int parts[3] = {};
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= text.size() || text[pos] != '-') return std::unexpected("input contains invalid characters");
      ++pos;
    }
    const std::size_t max_digits = i == 0 ? 4 : 2;
    const std::size_t start = pos;
    while (pos < text.size() && pos - start < max_digits && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start) return std::unexpected(pos >= text.size() ? "premature end of input" : "input contains invalid characters");
    std::from_chars(text.data() + start, text.data() + pos, parts[i]);
  }
  if (pos != text.size()) return std::unexpected("trailing input");
  const std::chrono::year_month_day date{std::chrono::year(parts[0]),
                                         std::chrono::month(static_cast<unsigned>(parts[1])),
                                         std::chrono::day(static_cast<unsigned>(parts[2]))};
  if (!date.ok()) return std::unexpected("input is out of range");
  return sys_days(date);
}

bool add(std::uint64_t& total, std::uint64_t value) { return !__builtin_add_overflow(total, value, &total); }

}  // namespace

std::expected<AccountStats, std::string> check_account_usage(const AccountUsage& usage) {
  static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  AccountStats stats{usage.quota, usage.purchases, usage.gift, {}, 0, 0, 0};
  std::optional<sys_days> previous;
  for (std::size_t i = 0; i < usage.days.size(); ++i) {
    const UsageDay& day = usage.days[i];
    auto date = parse_date(day.date);
    if (!date) return std::unexpected(date.error());
    if (previous && *date != *previous + std::chrono::days(1)) {
      return std::unexpected("Account stats dates are not consecutive.");
    }
    previous = *date;
    if (!add(stats.words, day.words)) return std::unexpected("Account word count is too large");
    if (!add(stats.dictations, day.dictations)) return std::unexpected("Account dictation count is too large");
    if (!add(stats.duration_ms, day.duration_ms)) return std::unexpected("Account speaking time is too large");
    const std::string label = i == 6 ? "Today" : kWeekdays[std::chrono::weekday(*date).c_encoding()];
    stats.chart.push_back(ChartDay{label, day.words});
  }
  return stats;
}

std::vector<WordCount> stats_backfill(const std::vector<HistoryEntry>& entries, const std::string& scope) {
  std::vector<WordCount> out;
  for (const HistoryEntry& entry : entries) {
    if (entry.scope != scope || !base::parse_uuid(entry.id)) continue;
    const std::uint64_t words = entry.transcribed_words ? *entry.transcribed_words
                                                        : api::snippet_model::find_words(entry.text).size();
    out.push_back(WordCount{entry.id, static_cast<std::uint32_t>(words)});
  }
  return out;
}

}  // namespace talvo::history
