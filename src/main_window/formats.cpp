/*
 * Turns counts, durations and dates into the English texts the window shows. The two count formats
 * build on `format_grouped_number` and treat exactly 1 as the singular. Each function works from
 * its arguments alone, so today's date has to be passed in.
 */
#include "main_window/formats.h"

#include <array>

namespace talvo::main_window {

std::string format_grouped_number(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left. The test on `i` stops 999 from starting with a comma.
    if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string format_word_count(std::uint64_t n) { return n == 1 ? "1 word" : format_grouped_number(n) + " words"; }

std::string format_transcript_count(std::uint64_t n) {
  return n == 1 ? "1 transcript" : format_grouped_number(n) + " transcripts";
}

std::string format_duration(std::uint64_t ms) {
  // Rounding to the nearest second comes before the unit is chosen, so 59,500 ms becomes 60,000
  // and reads "1 min 0 s", not "60 s".
  const std::uint64_t b = ms + 500;
  const std::uint64_t s = b / 1000;
  using std::to_string;
  if (b < 60'000) return to_string(s) + " s";
  if (b < 3'600'000) return to_string(b / 60'000) + " min " + to_string(s % 60) + " s";
  // From one hour on the seconds are dropped, not rounded: 3,661,000 ms gives "1 h 1 min".
  return to_string(b / 3'600'000) + " h " + to_string((s % 3600) / 60) + " min";
}

std::string format_day_label(std::chrono::year_month_day day, std::chrono::year_month_day today) {
  static constexpr std::array<const char*, 12> kMonths{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                       "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
  // Months count from 1 and the table from 0, so the month must lie in 1 to 12.
  const std::string date = std::string(kMonths[static_cast<unsigned>(day.month()) - 1]) + " " +
                           std::to_string(static_cast<unsigned>(day.day())) + ", " +
                           std::to_string(static_cast<int>(day.year()));
  // Going through `sys_days` counts real days across month and year ends. A day after `today`
  // gives a negative count and gets the plain date.
  const auto days = std::chrono::sys_days(today) - std::chrono::sys_days(day);
  if (days.count() == 0) return "TODAY \u00B7 " + date;
  if (days.count() == 1) return "YESTERDAY \u00B7 " + date;
  return date;
}

}  // namespace talvo::main_window
