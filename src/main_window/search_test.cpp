#include "main_window/search.h"

#include <gtest/gtest.h>

namespace talvo::main_window {
namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

const Date kToday{year(2026), month(12), day(29)};

std::vector<MatchRange> ranges(std::string_view query, std::string_view text) {
  return collect_sorted_matches(make_query(query), text);
}

TEST(SearchMatching, EveryWordInAnyOrderCaseIgnored) {
  EXPECT_TRUE(find_match_ranges(make_query("world hel"), "Hello World", kToday));
  EXPECT_FALSE(find_match_ranges(make_query("world help"), "Hello World", kToday));
}

TEST(SearchMatching, OccurrencesOfOneWordDoNotOverlap) {
  // The match at 1 moves `resume` to 4, so the "ana" at 3 is skipped; counting it would stretch
  // the range to {1, 6}.
  EXPECT_EQ(ranges("ana", "banana"), (std::vector<MatchRange>{{1, 4}}));
}

TEST(SearchMatching, OverlappingAndTouchingRangesMerge) {
  EXPECT_EQ(ranges("ab bc", "abc"), (std::vector<MatchRange>{{0, 3}}));
  // {0, 2} and {2, 4} share no byte, yet merge because a start equal to the previous end is
  // enough.
  EXPECT_EQ(ranges("ab cd", "abcd"), (std::vector<MatchRange>{{0, 4}}));
}

TEST(SearchMatching, RangesAreByteOffsets) {
  EXPECT_EQ(ranges("gr", "Grüße"), (std::vector<MatchRange>{{0, 2}}));
  // "Gr" takes two bytes and each of the next two letters takes two more, hence 2 to 6.
  EXPECT_EQ(ranges("üß", "Grüße"), (std::vector<MatchRange>{{2, 6}}));
}

TEST(SearchMatching, NoFoldingBeyondLowerCase) {
  EXPECT_TRUE(find_match_ranges(make_query("strasse"), "STRASSE", kToday));
  EXPECT_TRUE(find_match_ranges(make_query("straße"), "Straße", kToday));
  EXPECT_FALSE(find_match_ranges(make_query("strasse"), "Straße", kToday));
  EXPECT_FALSE(find_match_ranges(make_query("cafe"), "café", kToday));
}

TEST(SearchMatching, AWordMustNotEndInsideACharactersLowerCaseForm) {
  SearchQuery i{{"i"}, std::nullopt};
  // U+0130 lower-cases to "i" followed by U+0307, three bytes, which a one-byte word cannot cover.
  EXPECT_FALSE(find_match_ranges(i, "\u0130", kToday));
  SearchQuery dotted{{"i\u0307"}, std::nullopt};
  EXPECT_TRUE(find_match_ranges(dotted, "\u0130", kToday));
  EXPECT_EQ(collect_sorted_matches(dotted, "\u0130"), (std::vector<MatchRange>{{0, 2}}));
}

TEST(SearchMatching, QueriesOfWhiteSpaceHaveNoWordsAndMatchEverything) {
  EXPECT_TRUE(make_query("  \t\u3000 ").words.empty());
  // The check for no words comes before the check for an empty text.
  EXPECT_TRUE(find_match_ranges(make_query("   "), "", kToday));
  EXPECT_FALSE(find_match_ranges(make_query("a"), "", kToday));
  EXPECT_EQ(make_query(" Hello\u00A0WORLD ").words, (std::vector<std::string>{"hello", "world"}));
}

TEST(SearchMatching, SinceExcludesEarlierRecords) {
  SearchQuery q = make_query("x");
  q.since = kToday;
  const Date yesterday{year(2026), month(12), day(28)};
  EXPECT_FALSE(find_match_ranges(q, "x", yesterday));
  EXPECT_TRUE(find_match_ranges(q, "x", kToday));
  q.since.reset();
  EXPECT_TRUE(find_match_ranges(q, "x", yesterday));
}

TEST(SearchMatching, MatchAtMovesTheResumeOffset) {
  std::size_t resume = 0;
  EXPECT_EQ(match_at("ana", "banana", 1, resume), (MatchRange{1, 4}));
  EXPECT_EQ(resume, 4u);
  // "ana" does stand at 3, but that is before the `resume` of 4.
  EXPECT_FALSE(match_at("ana", "banana", 3, resume));
  EXPECT_FALSE(match_at("", "banana", 4, resume));
}

}  // namespace
}  // namespace talvo::main_window
