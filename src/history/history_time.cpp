#include "history/history_time.h"

#include <array>

#include "base/fatal.h"
#include "history/local_time.h"

namespace talvo::history {
namespace {

std::chrono::year_month_day day_of(const std::tm& tm) {
  return {std::chrono::year(tm.tm_year + 1900), std::chrono::month(static_cast<unsigned>(tm.tm_mon + 1)),
          std::chrono::day(static_cast<unsigned>(tm.tm_mday))};
}

}  // namespace

std::tm history_local_time(const HistoryEntry& entry) {
  auto tm = local_date_time(entry.timestamp_ms);
  if (!tm) base::fatal("history timestamps validated on load");
  return *tm;
}

std::chrono::year_month_day history_local_day(const HistoryEntry& entry) { return day_of(history_local_time(entry)); }

std::string format_history_time(const HistoryEntry& entry, std::chrono::year_month_day today) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::tm tm = history_local_time(entry);
  const auto day = std::chrono::sys_days(day_of(tm));
  const auto today_days = std::chrono::sys_days(today);
  std::string label;
  if (day == today_days) {
    label = "Today";
  } else if (day + std::chrono::days(1) == today_days) {
    label = "Yesterday";
  } else {
    label = std::string(kMonths[static_cast<std::size_t>(tm.tm_mon)]) + " " + std::to_string(tm.tm_mday);
  }
  const int hour = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  const char minutes[3] = {static_cast<char>('0' + tm.tm_min / 10), static_cast<char>('0' + tm.tm_min % 10), 0};
  label += " \u00b7 " + std::to_string(hour) + ":" + minutes + (tm.tm_hour < 12 ? "am" : "pm");
  return label;
}

}  // namespace talvo::history
