/*
 * Checks the word tables, the spelling of values below 1000 and the reading of word runs. Parser
 * rows state both the number of words used and the value, since callers continue from that count.
 * Words that cannot join a number therefore matter as much as those that can.
 */
#include "numbers/number_words.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace talvo::numbers {
namespace {

// Splits at spaces and drops empty pieces, so "" yields an empty list. The views point into
// `text`, which must outlive the result.
std::vector<std::string_view> split(const std::string& text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) words.push_back(std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  return words;
}

TEST(NumberWords, SingleWords) {
  EXPECT_EQ(parse_digit_word("zero"), 0u);
  EXPECT_EQ(parse_digit_word("nine"), 9u);
  EXPECT_EQ(parse_digit_word("ten"), std::nullopt);
  EXPECT_EQ(parse_digit_word("oh"), std::nullopt);
  // `{}` means no value. The rows refuse half-empty hyphen pairs, teens, a misspelling and a
  // capital, as matching is exact.
  const std::pair<std::string_view, std::optional<std::uint64_t>> tens[] = {
      {"twenty", 20},      {"ninety", 90},     {"twenty-one", 21}, {"ninety-nine", 99},
      {"twenty-zero", {}}, {"twenty-ten", {}}, {"ten", {}},        {"forty-", {}},
      {"-one", {}},        {"fourty", {}},     {"Twenty", {}},
  };
  for (const auto& [word, want] : tens) EXPECT_EQ(parse_tens_word(word), want) << word;
}

TEST(NumberWords, SpellBelowThousand) {
  const std::pair<std::uint32_t, std::string> cases[] = {
      {0, "zero"},
      {7, "seven"},
      {19, "nineteen"},
      {20, "twenty"},
      {42, "forty-two"},
      {90, "ninety"},
      {100, "one hundred"},
      {101, "one hundred one"},
      {999, "nine hundred ninety-nine"},
      {310, "three hundred ten"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(spell_below_thousand(n), want) << n;
}

// EXPECT_DEATH runs the call in a child process, so the fatal exit does not end the test program,
// and it matches the message against the child's error output.
TEST(NumberWordsDeathTest, SpellingAboveNineHundredNinetyNineIsAFault) {
  EXPECT_DEATH(spell_below_thousand(1000), "spell_below_thousand: value above 999");
}

TEST(NumberWords, ParseNumberWords) {
  struct Case {
    std::string words;
    std::optional<std::pair<std::size_t, std::uint64_t>> want;
  };
  using P = std::pair<std::size_t, std::uint64_t>;
  // "one hundred and first" uses two words: the "and" is given back when no value follows it. The
  // last row is the largest readable number, with 9999 in each of the five groups.
  const Case cases[] = {
      {"", std::nullopt},
      {"hello", std::nullopt},
      {"a dozen", std::nullopt},
      {"and one", std::nullopt},
      {"hundred", std::nullopt},
      {"thousand", std::nullopt},
      {"zero", P{1, 0}},
      {"zero one", P{1, 0}},
      {"one zero", P{1, 1}},
      {"one two", P{1, 1}},
      {"eleven twelve", P{1, 11}},
      {"twenty three", P{2, 23}},
      {"twenty three four", P{2, 23}},
      {"twenty ten", P{1, 20}},
      {"twenty twenty-one", P{1, 20}},
      {"twenty-one", P{1, 21}},
      {"twenty hundred", P{1, 20}},
      {"nineteen hundred", P{2, 1900}},
      {"twenty-one hundred", P{2, 2100}},
      {"twenty three hundred", P{3, 2300}},
      {"one hundred one hundred", P{3, 101}},
      {"one thousand thousand", P{2, 1000}},
      {"one thousand million", P{2, 1000}},
      {"a hundred people", P{2, 100}},
      {"a thousand", P{2, 1000}},
      {"one hundred and first", P{2, 100}},
      {"one hundred and zero", P{2, 100}},
      {"five million and six", P{4, 5'000'006}},
      {"one million two thousand three hundred and forty-five", P{8, 1'002'345}},
      {"ninety-nine hundred ninety-nine trillion", P{4, 9'999'000'000'000'000}},
      {"ninety-nine hundred ninety-nine trillion ninety-nine hundred ninety-nine billion "
       "ninety-nine hundred ninety-nine million ninety-nine hundred ninety-nine thousand "
       "ninety-nine hundred ninety-nine",
       P{19, 10'009'009'009'008'999}},
  };
  for (const Case& c : cases) {
    // Kept in a named variable because the parser takes a span, which owns nothing.
    const std::vector<std::string_view> words = split(c.words);
    EXPECT_EQ(parse_number_words(words), c.want) << c.words;
  }
}

}  // namespace
}  // namespace talvo::numbers
