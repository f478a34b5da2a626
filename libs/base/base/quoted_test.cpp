/*
 * Compares quoted with exact expected texts, from the empty text to multi-byte UTF-8.
 */
#include "base/quoted.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Quoted, EscapesQuotesBackslashesAndControls) {
  // The explicit length of 3 in the control case keeps its final NUL, which a view of the bare
  // literal would drop.
  const struct {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
      {"", "\"\""},
      {"cut", "\"cut\""},
      {"a \"b\"", "\"a \\\"b\\\"\""},
      {"c:\\d", "\"c:\\\\d\""},
      {"1\n2\t3\r", "\"1\\n2\\t3\\r\""},
      {std::string_view("\x1b\x7f\0", 3), "\"\\u{1b}\\u{7f}\\u{0}\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.expected) << c.expected;
}

}  // namespace
}  // namespace base
