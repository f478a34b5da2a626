#include "history/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace talvo::history {
namespace {

TEST(LocalTime, ConvertsInTheSystemZoneWithinTheCalendarRange) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  auto epoch_minus_one = local_date_time(-1);
  ASSERT_TRUE(epoch_minus_one);
  EXPECT_EQ(epoch_minus_one->tm_year + 1900, 1969);
  EXPECT_EQ(epoch_minus_one->tm_sec, 59);
  auto day = local_date_time(1'700'000'000'000);
  ASSERT_TRUE(day);
  EXPECT_EQ(day->tm_year + 1900, 2023);
  EXPECT_EQ(day->tm_mon + 1, 11);
  EXPECT_EQ(day->tm_mday, 14);
  EXPECT_FALSE(local_date_time(INT64_MAX));
  EXPECT_FALSE(local_date_time(INT64_MIN));
  EXPECT_TRUE(local_date_time(8'000'000'000'000'000LL)) << "year 255,000 is still a date";
}

}  // namespace
}  // namespace talvo::history
