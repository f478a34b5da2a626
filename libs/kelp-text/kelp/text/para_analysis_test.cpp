// Graphemes of a paragraph with the scripts they are shaped in.
#include "kelp/text/para_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::text {
namespace {

// Runs each text through grapheme_bounds and then script_graphemes without a lead, so leading
// common graphemes must find their script in the text itself. Whole Grapheme values are compared:
// offsets, script and the common flag.
TEST(ParaGraphemes, CommonCharactersTakeTheScriptAroundThem) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<Grapheme> graphemes;
  };
  const Case cases[] = {
      {"digits and spaces take the script before them", "a1 b",
       {{.start = 0, .end = 1, .script = USCRIPT_LATIN, .common = false},
        {.start = 1, .end = 2, .script = USCRIPT_LATIN, .common = true},
        {.start = 2, .end = 3, .script = USCRIPT_LATIN, .common = true},
        {.start = 3, .end = 4, .script = USCRIPT_LATIN, .common = false}}},
      {"leading ones take the first script that follows", "1 \u0645\u0631",
       {{.start = 0, .end = 1, .script = USCRIPT_ARABIC, .common = true},
        {.start = 1, .end = 2, .script = USCRIPT_ARABIC, .common = true},
        {.start = 2, .end = 4, .script = USCRIPT_ARABIC, .common = false},
        {.start = 4, .end = 6, .script = USCRIPT_ARABIC, .common = false}}},
      {"punctuation stays with the word it ends", "\u03b1. b",
       {{.start = 0, .end = 2, .script = USCRIPT_GREEK, .common = false},
        {.start = 2, .end = 3, .script = USCRIPT_GREEK, .common = true},
        {.start = 3, .end = 4, .script = USCRIPT_GREEK, .common = true},
        {.start = 4, .end = 5, .script = USCRIPT_LATIN, .common = false}}},
      {"a text of common characters only is Latin", "?!",
       {{.start = 0, .end = 1, .script = USCRIPT_LATIN, .common = true},
        {.start = 1, .end = 2, .script = USCRIPT_LATIN, .common = true}}},
      {"an ASCII CR LF is one grapheme", "x\r\ny",
       {{.start = 0, .end = 1, .script = USCRIPT_LATIN, .common = false},
        {.start = 1, .end = 3, .script = USCRIPT_LATIN, .common = true},
        {.start = 3, .end = 4, .script = USCRIPT_LATIN, .common = false}}},
      {"a combining mark joins its base", "e\u0301\u4e2d",
       {{.start = 0, .end = 3, .script = USCRIPT_LATIN, .common = false},
        {.start = 3, .end = 6, .script = USCRIPT_HAN, .common = false}}},
      {"a leading mark is inherited from what follows", "\u0301\u05d0",
       {{.start = 0, .end = 2, .script = USCRIPT_HEBREW, .common = true},
        {.start = 2, .end = 4, .script = USCRIPT_HEBREW, .common = false}}},
      {"an empty text has none", "", {}},
  };
  for (const Case& c : cases) {
    const Utf16Text u16(c.text);
    // The temporary bounds outlive the call that views them, and the graphemes hold copies of the
    // offsets. A mismatch prints the case's description and the loop goes on to the next case.
    EXPECT_EQ(script_graphemes(c.text, grapheme_bounds(c.text, u16)), c.graphemes) << c.what;
  }
}

}  // namespace
}  // namespace kelp::text
