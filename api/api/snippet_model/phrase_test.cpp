/*
 * Pins the two comparison forms side by side: normalize_phrase drops outer punctuation and keeps
 * U+2019, while normalize_for_match does the reverse on both counts.
 */
#include "api/snippet_model/phrase.h"

#include <gtest/gtest.h>

namespace api::snippet_model {
namespace {

TEST(NormalizePhrase, CutsToWordsCollapsesAndLowerCases) {
  // The last case holds a byte that is not UTF-8: it stays in place while the letter after it is
  // still lower-cased.
  const std::pair<std::string, std::string> cases[] = {
      {"my email", "my email"},
      {"  My \t Email  ", "my email"},
      {"\"Hello, World!\"", "hello, world"},  // inner punctuation stays, outer goes
      {"...sign-off...", "sign-off"},
      {"don\u2019t stop", "don\u2019t stop"},  // the apostrophe is kept as written
      {"ÉCOLE\n\nTODAY", "école today"},
      {"...", ""},
      {"   ", ""},
      {"", ""},
      {"a\377B", "a\377b"},
  };
  for (const auto& [phrase, want] : cases) {
    EXPECT_EQ(normalize_phrase(phrase), want) << phrase;
    // The overload for a snippet must give the same key as its bare phrase.
    EXPECT_EQ(normalize_phrase(Snippet{.id = "", .phrase = phrase, .text = "t"}), want) << phrase;
  }
}

TEST(NormalizeForMatch, SplitsOnWhiteSpaceLowerCasesAndMapsQuote) {
  const std::pair<std::string, std::string> cases[] = {
      {"  Don\u2019t\u00A0 STOP\n", "don't stop"},
      {"My, Email.", "my, email."},
      {"\u2019\u2019", "''"},
      {"\t\r\n", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(normalize_for_match(text), want) << text;
}

}  // namespace
}  // namespace api::snippet_model
