/*
 * Pins the counting rules in one table: apostrophes and the separators inside numbers join,
 * hyphens split, and bytes that are not valid UTF-8 add no words and do not hide those beside
 * them.
 */
#include "transcription/word_count.h"

#include <gtest/gtest.h>

namespace talvo::transcription {
namespace {

TEST(WordCount, Table) {
  const std::pair<std::string, std::uint64_t> cases[] = {
      {"", 0},
      {"  ,.;!? -- ... ", 0},
      {"hello, world!", 2},
      {"don't", 1},
      {"it\u2019s fine", 2},
      {"3.14", 1},
      {"pay 1,000 now", 3},
      {"well-known", 2},
      {"caf\u00E9 cr\u00E8me br\u00FBl\u00E9e", 3},
      {"\u6771\u4EAC", 2},  // each ideograph is a word
      {"I said \u201Chi\u201D \U0001F600", 3},
      {"new\nline\tand  spaces", 4},
      {"\xFF\xFE hi \xC3", 1},
  };
  for (const auto& [text, count] : cases) EXPECT_EQ(word_count(text), count) << text;
}

}  // namespace
}  // namespace talvo::transcription
