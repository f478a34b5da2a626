/*
 * Checks the ordering, equality and refusal rules of Version on literal texts.
 */
#include "talvo_update/version.h"

#include <gtest/gtest.h>

namespace talvo_update {
namespace {

TEST(Version, OrdersReleasesAndPreReleases) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  // Several pairs would come out the other way round if compared as plain text, such as 1.4.2 with
  // 1.4.10, or nightly.9 with nightly.10.
  const Case cases[] = {
      {"1.4.2", "1.4.10"},
      {"1.4.9", "1.5.0"},
      {"1.5.0-nightly.20261215", "1.5.0-nightly.20261216"},
      {"1.5.0-nightly.20261216", "1.5.0"},
      {"1.5.0-nightly.9", "1.5.0-nightly.10"},
      {"1.5.0-alpha.1", "1.5.0-alpha.beta"},
      {"1.5.0-alpha", "1.5.0-alpha.1"},
      {"1.4.2", "1.5.0-nightly.1"},
      {"2", "10.0.0"},
  };
  for (const auto& c : cases) {
    auto a = Version::parse(c.lower);
    auto b = Version::parse(c.higher);
    ASSERT_TRUE(a && b) << c.lower << " / " << c.higher;
    EXPECT_LT(*a, *b) << c.lower << " < " << c.higher;
    EXPECT_GT(*b, *a) << c.higher << " > " << c.lower;
  }
}

TEST(Version, EqualWithTrailingZerosOrBuildMetadata) {
  EXPECT_EQ(*Version::parse("1.2"), *Version::parse("1.2.0"));
  EXPECT_EQ(*Version::parse("1.2.0+build.7"), *Version::parse("1.2.0"));
  // Equal versions may still differ in text: the metadata is ignored in comparison but kept here.
  EXPECT_EQ(Version::parse("1.2.0+build.7")->text(), "1.2.0+build.7");
}

TEST(Version, RefusesWhatIsNotAVersion) {
  // The last entry has a 20-digit number, one digit more than the parser accepts; "1.2-01" fails
  // for its leading zero.
  for (const char* text : {"", "v1.2", "1..2", "1.2.", "01.2", "1.2-", "1.2-a..b", "1.2-a_b", "1.x", "1.2-01",
                           "99999999999999999999.1"}) {
    EXPECT_FALSE(Version::parse(text)) << text;
  }
}

}  // namespace
}  // namespace talvo_update
