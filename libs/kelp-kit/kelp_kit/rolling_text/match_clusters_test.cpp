#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp_kit {
namespace {

using MatchList = std::vector<std::optional<std::size_t>>;

// Distinct clusters "c0", "c1", ... between an optional first and last one.
std::vector<std::string> match_test_run(std::string first, std::size_t count, std::string last) {
  std::vector<std::string> out;
  if (!first.empty()) out.push_back(first);
  for (std::size_t i = 0; i < count; ++i) out.push_back("c" + std::to_string(i));
  if (!last.empty()) out.push_back(last);
  return out;
}

TEST(RollingMatchTest, ClustersContinueTheOldOnesByMode) {
  const auto none = std::nullopt;
  const struct {
    const char* old_text;
    const char* new_text;
    bool numeric;
    MatchList want;
  } cases[] = {
      // Numbers align by place value: only the last 0 stays.
      {"10", "100", true, {none, none, 1}},
      // Text keeps its start: 1 and 0 stay, one 0 is new.
      {"10", "100", false, {0, 1, none}},
      {"1,234", "1,235", true, {0, 1, 2, 3, none}},
      {"abc", "", false, {}},
      {"", "ab", false, {none, none}},
      // A lone moved cluster rolls instead of sliding.
      {"ab", "ba", false, {none, none}},
      {"é1", "é1", true, {0, 1}},
  };
  for (const auto& k : cases) {
    const auto old_c = grapheme_clusters(k.old_text), new_c = grapheme_clusters(k.new_text);
    EXPECT_EQ(RollingText::match_clusters(old_c, new_c, k.numeric), k.want) << k.old_text << " -> " << k.new_text;
  }
}

TEST(RollingMatchTest, AChangedMiddleOfMoreThan48By48ClustersRollsAsAWhole) {
  const struct {
    std::size_t middle;
    bool matched;
  } cases[] = {{48, true}, {49, false}};
  for (const auto& k : cases) {
    // The run moves by one place: within the limit it slides as a whole.
    const auto old_c = match_test_run("", k.middle - 1, "x");
    const auto new_c = match_test_run("y", k.middle - 1, "");
    const MatchList got = RollingText::match_clusters(old_c, new_c, false);
    ASSERT_EQ(got.size(), k.middle);
    EXPECT_FALSE(got[0].has_value());
    for (std::size_t i = 1; i < k.middle; ++i) {
      EXPECT_EQ(got[i], k.matched ? std::optional<std::size_t>(i - 1) : std::nullopt) << k.middle << " " << i;
    }
  }
}

TEST(RollingMatchTest, TextIsSplitIntoExtendedGraphemeClusters) {
  EXPECT_EQ(grapheme_clusters("e\xCC\x81x"), (std::vector<std::string>{"e\xCC\x81", "x"}));
  EXPECT_EQ(grapheme_clusters("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!"),
            (std::vector<std::string>{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "!"}));
  EXPECT_TRUE(grapheme_clusters("").empty());
}

}  // namespace
}  // namespace kelp_kit
