/*
 * Pins the display texts at the values where their form changes: the first comma, singular against
 * plural, and the rounding steps between seconds, minutes and hours.
 */
#include "main_window/formats.h"

#include <gtest/gtest.h>

#include <limits>

namespace talvo::main_window {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

TEST(DisplayFormats, GroupedNumbers) {
  EXPECT_EQ(format_grouped_number(0), "0");
  EXPECT_EQ(format_grouped_number(999), "999");
  EXPECT_EQ(format_grouped_number(1000), "1,000");
  EXPECT_EQ(format_grouped_number(1234567), "1,234,567");
  // The largest 64-bit value gives the longest text, 20 digits with six commas.
  EXPECT_EQ(format_grouped_number(std::numeric_limits<std::uint64_t>::max()), "18,446,744,073,709,551,615");
}

TEST(DisplayFormats, Counts) {
  EXPECT_EQ(format_word_count(1), "1 word");
  EXPECT_EQ(format_word_count(0), "0 words");
  EXPECT_EQ(format_word_count(1000), "1,000 words");
  EXPECT_EQ(format_transcript_count(1), "1 transcript");
  EXPECT_EQ(format_transcript_count(1250), "1,250 transcripts");
}

TEST(DisplayFormats, Durations) {
  EXPECT_EQ(format_duration(0), "0 s");
  EXPECT_EQ(format_duration(499), "0 s");
  EXPECT_EQ(format_duration(500), "1 s");
  // 59,499 + 500 is 59,999, one short of a minute; the next case adds one millisecond and crosses
  // over.
  EXPECT_EQ(format_duration(59'499), "59 s");
  EXPECT_EQ(format_duration(59'500), "1 min 0 s");
  // The same edge at the hour: 3,599,499 rounds down to 59 min 59 s, and one millisecond more
  // gives the hour form, which has no seconds.
  EXPECT_EQ(format_duration(3'599'499), "59 min 59 s");
  EXPECT_EQ(format_duration(3'599'500), "1 h 0 min");
}

TEST(DisplayFormats, DayLabels) {
  const std::chrono::year_month_day today{year(2026), month(12), day(15)};
  EXPECT_EQ(format_day_label(today, today), "TODAY \u00B7 DECEMBER 15, 2026");
  EXPECT_EQ(format_day_label({year(2026), month(12), day(14)}, today), "YESTERDAY \u00B7 DECEMBER 14, 2026");
  // Two days back is already past the named days, so the date stands alone.
  EXPECT_EQ(format_day_label({year(2026), month(12), day(13)}, today), "DECEMBER 13, 2026");
  // January checks the first entry of the month table.
  EXPECT_EQ(format_day_label({year(2026), month(1), day(1)}, {year(2026), month(1), day(2)}),
            "YESTERDAY \u00B7 JANUARY 1, 2026");
}

}  // namespace
}  // namespace talvo::main_window
