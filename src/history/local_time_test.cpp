#include "history/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/testing/scoped_time_zone.h"

namespace talvo::history {
namespace {

// The process's zone before any test of this file ran.
const std::optional<std::string> kZoneAtStart = [] {
  const char* zone = std::getenv("TZ");
  return zone ? std::optional<std::string>(zone) : std::nullopt;
}();

class LocalTime : public ::testing::Test {
 private:
  base::testing::ScopedTimeZone zone_{"UTC"};
};

TEST_F(LocalTime, ConvertsInTheSystemZoneWithinTheCalendarRange) {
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

// Runs after the tests above and those of the files linked before this one
// (tests run in the order written unless shuffled): none leaves its zone behind.
TEST(LocalTimeZone, IsTheStartingOneAgainAfterTheZoneTests) {
  const char* zone = std::getenv("TZ");
  EXPECT_EQ(zone ? std::optional<std::string>(zone) : std::nullopt, kZoneAtStart);
}

}  // namespace
}  // namespace talvo::history
