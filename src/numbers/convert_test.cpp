/*
 * Checks number conversion through `convert_spoken_numbers` alone, so the choice by mode is
 * covered along with both directions. Tables of input and expected output run through one shared
 * helper, while the copying mode has a small loop of its own. Many rows expect their input back
 * unchanged, because much of the work in both directions lies in deciding what must not be
 * converted. A neighbouring character or word often settles the outcome, so a change to one rule
 * can also move rows that were written for another.
 */
#include "numbers/convert.h"

#include <gtest/gtest.h>

namespace talvo::numbers {
namespace {

using history::NumbersMode;

// Both strings are compared as raw bytes, so a row may hold text that is not valid UTF-8.
struct Case {
  std::string input;
  std::string output;
};

void expect_all(NumbersMode mode, std::initializer_list<Case> cases) {
  // EXPECT_EQ carries on after a mismatch, so one run reports all the failing rows, and the
  // streamed input tells which row each failure belongs to.
  for (const Case& c : cases) EXPECT_EQ(convert_spoken_numbers(c.input, mode), c.output) << c.input;
}

TEST(SpokenNumbers, AutoLeavesTextAlone) {
  // Takes in the empty string, text that each of the other modes would change, and stray bytes
  // that are not valid UTF-8; all must come back byte for byte.
  for (std::string text : {"", "I have 23 boxes", "twenty three", "\xFF 5 \xC3"}) {
    EXPECT_EQ(convert_spoken_numbers(text, NumbersMode::auto_), text);
  }
}

TEST(SpokenNumbers, DigitsToWords) {
  // 999999999999999 is the largest value spelled out, and one more stays as digits, as does the
  // 23-digit row, which does not fit in 64 bits. "x 3. y" beside "3." shows that a dot marks a
  // list item only when the number comes first on its line. In "\3775" the octal escape ends after
  // three digits, so the 5 is ordinary text; a hex escape would have taken it in.
  expect_all(
      NumbersMode::words,
      {
          {"", ""},
          {"0", "Zero"},
          {"1001", "One thousand one"},
          {"I have 23 boxes", "I have twenty-three boxes"},
          {"999999999999999",
           "Nine hundred ninety-nine trillion nine hundred ninety-nine billion nine hundred "
           "ninety-nine million nine hundred ninety-nine thousand nine hundred ninety-nine"},
          {"1000000000000000", "1000000000000000"},
          {"99999999999999999999999", "99999999999999999999999"},
          {"2500000", "Two million five hundred thousand"},
          {"1,234.56", "One thousand two hundred thirty-four point five six"},
          {"1,234,567", "One million two hundred thirty-four thousand five hundred sixty-seven"},
          {"1234,567", "1234,567"},
          {"1,2345", "1,2345"},
          {"12,34,567", "12,34,567"},
          {"3.0", "Three point zero"},
          {"0.05", "Zero point zero five"},
          {".5", ".5"},
          {"3.", "3."},
          {"x 3. y", "x three. y"},
          {"x 3) y", "x three) y"},
          {"1. Buy milk", "1. Buy milk"},
          {"2) Call", "2) Call"},
          {"a\n \t3. b", "a\n \t3. b"},
          {"$5", "$5"},
          {"5%", "5%"},
          {"\u20AC5 \u00A35 \u00A55 5\u2019", "\u20AC5 \u00A35 \u00A55 5\u2019"},
          {"#5", "#5"},
          {"-5", "-5"},
          {"+5", "+5"},
          {"a5", "a5"},
          {"5a", "5a"},
          {"5th", "5th"},
          {"5:30", "5:30"},
          {"2024-01-01", "2024-01-01"},
          {"007", "007"},
          {"01", "01"},
          {"5 6", "5 6"},
          {"555 1234", "555 1234"},
          {"(555) 123", "(555) 123"},
          {"(5)", "(5)"},
          {"[5]", "[five]"},
          {"say \"5\"", "say \"five\""},
          {"Hello. 5 boxes", "Hello. Five boxes"},
          {"Hello,\n5", "Hello,\nFive"},
          {"Hello.5", "Hello.5"},
          {"Hello!5", "Hello!five"},
          {"Why? \t7", "Why? \tSeven"},
          {"5, 6", "Five, six"},
          {"3.14.15", "3.14.15"},
          {"\u0665 5", "\u0665 five"},  // only ASCII digits make a phone number
          {"\3775 \xC3", "\377five \xC3"},
          {"!?.,;:", "!?.,;:"},
      });
}

TEST(SpokenNumbers, WordsToDigits) {
  // Thirteen is not accepted as an hour, so "at thirteen fifteen" falls through to the year form
  // 1315, while "at three sixty" fits neither form and gives two numbers. A comma, tab or line
  // feed ends a run of words, hence "20,\n3". "nineteen eighty four percent" keeps its last word
  // because a year is returned before the percent step is reached. Commas appear only from 10,000
  // on, so 2500 stands beside 12,000.
  expect_all(NumbersMode::digits,
             {
                 {"", ""},
                 {"zero", "0"},
                 {"one", "one"},
                 {"One", "One"},
                 {"one two three", "1 2 3"},
                 {"I have twenty three boxes", "I have 23 boxes"},
                 {"twenty three's", "20 three's"},
                 {"a hundred people", "100 people"},
                 {"a dozen", "a dozen"},
                 {"five million and six", "5,000,006"},
                 {"ninety-nine hundred ninety-nine trillion", "9,999,000,000,000,000"},
                 {"two thousand five hundred", "2500"},
                 {"twelve thousand", "12,000"},
                 {"twenty,\nthree", "20,\n3"},
                 {"twenty\tthree", "20\t3"},
                 {"Twenty-One Pilots", "21 Pilots"},
                 // Times after "at".
                 {"at three thirty", "at 3:30"},
                 {"at eleven forty five", "at 11:45"},
                 {"at three oh five", "at 3:05"},
                 {"meet at ten fifteen today", "meet at 10:15 today"},
                 {"at thirteen fifteen", "at 1315"},
                 {"at three sixty", "at 3 60"},
                 {"at twelve oh", "at 12 oh"},
                 // Years.
                 {"nineteen eighty four", "1984"},
                 {"twenty twenty five", "2025"},
                 {"ten ninety", "1090"},
                 {"nineteen oh five", "1905"},
                 {"nineteen oh zero", "19 oh 0"},
                 {"nineteen eighty four percent", "1984 percent"},
                 {"the nineteen eighties, twenty twenties", "the 1980s, 2020s"},
                 {"twenty tens", "20 tens"},
                 // Ordinals stay words.
                 {"twenty first", "twenty first"},
                 {"the twenty fifth", "the twenty fifth"},
                 {"one hundred and first", "one hundred and first"},
                 {"twenty-second", "twenty-second"},
                 {"ninety ninth", "ninety ninth"},
                 {"a thousand millionth", "a thousand millionth"},
                 {"thirty seconds", "30 seconds"},
                 // Decimals and percentages.
                 {"three point one four one five nine", "3.14159"},
                 {"zero point zero one", "0.01"},
                 {"three point fourteen", "3 point 14"},
                 {"five point five percent", "5.5%"},
                 {"five percent.", "5%."},
                 {"five per cent", "5 per cent"},
                 {"point five", "point 5"},
                 {"minus five", "minus 5"},
                 // The lone "one".
                 {"two or one", "2 or 1"},
                 {"one to five", "1 to 5"},
                 {"one, two", "1, 2"},
                 {"one,, two", "one,, 2"},
                 {"one 7", "1 7"},
                 {"one thousand", "1000"},
                 {"no one", "no one"},
                 {"one day", "one day"},
                 {"one and one", "one and one"},
                 {"page one of two", "page one of 2"},
                 // Text around the numbers is untouched.
                 {"\377five\xC3 six", "\3775\xC3 6"},
                 {"12 and 7", "12 and 7"},
                 {"!?.,;:", "!?.,;:"},
             });
}

}  // namespace
}  // namespace talvo::numbers
