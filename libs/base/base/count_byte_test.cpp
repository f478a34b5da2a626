/*
 * Checks the word-at-a-time count with fixed texts and against std::count. The cases cover tails
 * shorter than a word, bytes near the wanted one, and enough matches to need several partial sums.
 */
#include "base/count_byte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Case {
  const char* name;
  // Owns its bytes with an explicit length where needed, so that zero bytes inside stay part of
  // the text.
  std::string text;
  char byte;
  std::size_t expected;
};

TEST(CountByte, CountsEveryOccurrenceWhateverItsPlaceInAWord) {
  const Case cases[] = {
      {"empty", "", '\n', 0},
      {"shorter than a word", "a\nb\n", '\n', 2},
      {"exactly one word", "\n\n\n\n\n\n\n\n", '\n', 8},
      {"word and a tail", "abcdefg\n\nx", '\n', 2},
      {"none", "no breaks in this line at all", '\n', 0},
      {"neighbours of the byte", std::string("\x09\x0b\x8a\x0a\xff\x00\x0a\x0a", 8), '\n', 3},
      {"zero byte", std::string("a\0b\0\0cdefghij\0", 14), '\0', 4},
      {"high byte", "\xe2\x80\xa2 \xe2\x80\xa2 \xe2\x80\xa2", '\xe2', 3},
      // More matches than one byte lane of the running sum can hold.
      {"every byte, many words", std::string(8 * 600 + 3, '\n'), '\n', 8 * 600 + 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::count_byte(c.text, c.byte), c.expected) << c.name;
  }
}

TEST(CountByte, AgreesWithAPlainCountAtEveryOffset) {
  std::string text;
  // 37 and 11 share no factor, so a break falls on each multiple of 11 and drifts through all
  // eight places of a word.
  for (int i = 0; i < 5000; ++i) text += static_cast<char>((i * 37) % 11 == 0 ? '\n' : 'a' + i % 26);
  // The remaining lengths, 5000 down to 4985, also leave every tail size from 0 to 7.
  for (std::size_t start = 0; start < 16; ++start) {
    const std::string_view part = std::string_view(text).substr(start);
    EXPECT_EQ(base::count_byte(part, '\n'), static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n')))
        << "from " << start;
  }
}

}  // namespace
