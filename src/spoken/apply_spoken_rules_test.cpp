/*
 * Checks the phrase scanner against both real rule tables by comparing whole outputs, so matching,
 * trimming and spacing are tested together. Two tests run lists of input and output pairs, and the
 * last feeds in bytes that are not well-formed UTF-8.
 */
#include "spoken/apply_spoken_rules.h"

#include <gtest/gtest.h>

#include "spoken/rule_tables.h"

namespace talvo::spoken {
namespace {

struct Case {
  std::string input;
  std::string output;
};

// The input is streamed into the failure message because one loop checks the whole list; EXPECT_EQ
// lets the later pairs run after a mismatch.
void expect_all(std::span<const SpokenRule> table, std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(apply_spoken_rules(c.input, table), c.output) << c.input;
}

// In "hello. New line. World" the rule trims the blank before the phrase but stops at the full
// stop, which is not in its strip_before set. After the phrase, the second full stop and its blank
// are both skipped, which leaves "hello.\nWorld".
TEST(SpokenRules, LineBreaksAndQuotes) {
  expect_all(line_breaks_and_quotes_rules(),
             {
                 {"", ""},
                 {"NEW LINE please", "\nplease"},
                 {"newline", "newline"},
                 {"new\nline", "new\nline"},
                 {"new\tline", "\n"},
                 {"new  line", "\n"},
                 {"new\rline", "\n"},  // carriage return is white space here
                 {"new\u00A0line", "\n"},
                 {"renew line", "renew line"},
                 {"new line2", "new line2"},
                 {"new linée", "new linée"},
                 {"new line_", "\n_"},
                 {"new line-x", "\n-x"},
                 {"new line's", "new line's"},
                 {"new line\u2019s", "new line\u2019s"},
                 {"new line'", "\n'"},
                 {"new line' x", "\n' x"},
                 {"new", "new"},
                 {"new ", "new "},
                 {"hello, new paragraph. Next", "hello\n\nNext"},
                 {"hello. New line. World", "hello.\nWorld"},
                 {"hello new line, new line, world", "hello\n\nworld"},
                 {"a line break b", "a\nb"},
                 {"he said open quote hello close quote.", "he said \"hello\"."},
                 {"(open quote hi close quote)", "(\"hi\")"},
                 {"say open quote, hi, close quote, ok", "say \"hi\", ok"},
                 {"a close quote x", "a\" x"},
                 {"x new line  ", "x\n"},
                 {"x \n new line y", "x \n\ny"},  // trimming stops at the line feed
                 {"comma hashtag", "comma hashtag"},
             });
}

// In "a comma comma b" the first rule writes "a, " and protects "a,". The second trims just the
// blank, adds its own mark and one space, and gives "a,, b".
TEST(SpokenRules, Symbols) {
  expect_all(symbol_rules(),
             {
                 {"hashtag winning", "#winning"},
                 {"ping at sign team", "ping @team"},
                 {"foo. underscore. bar", "foo_bar"},
                 {"well hyphen known", "well-known"},
                 {"and slash or", "and/or"},
                 {"a, comma, b", "a, b"},
                 {"a comma comma b", "a,, b"},
                 {"a Comma b", "a, b"},
                 {"a COMMA b", "a, b"},
                 {"a colon", "a:"},
                 {"a semicolon b", "a; b"},
                 {"a comma) b", "a,) b"},
                 {"commas", "commas"},
                 {"comma's", "comma's"},
                 {"a \u212Aomma b", "a \u212Aomma b"},  // Kelvin sign is not an ASCII letter
                 {"new line", "new line"},
             });
}

// A stray byte is not alphanumeric, so a phrase may begin right after \377 and may end right
// before \xE2\x80.
TEST(SpokenRules, MalformedTextPassesThroughWhole) {
  const std::string text = "\377comma \xC3 new line\xE2\x80 x\x80";
  EXPECT_EQ(apply_spoken_rules(text, line_breaks_and_quotes_rules()),
            "\377comma \xC3\n\xE2\x80 x\x80");
  EXPECT_EQ(apply_spoken_rules(text, symbol_rules()), "\377, \xC3 new line\xE2\x80 x\x80");
  // Marks are stripped just around a matched phrase; with no phrase in the text they come back
  // untouched.
  const std::string only_marks = "!?.,;:--\"'";
  EXPECT_EQ(apply_spoken_rules(only_marks, symbol_rules()), only_marks);
}

}  // namespace
}  // namespace talvo::spoken
