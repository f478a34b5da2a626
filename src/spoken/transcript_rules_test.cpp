/*
 * Tests the whole chain of formatting, numbers and snippets rather than its single steps. Fixed
 * cases show which steps run and in what order, by using texts where one step's output is the next
 * one's input. The last two tests use odd bytes and generated texts to check that no input bytes
 * are lost on the way.
 */
#include "spoken/transcript_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "api/snippet_model/unicode_text.h"

namespace talvo::spoken {
namespace {

using api::snippet_model::Snippet;
using history::NumbersMode;
using history::OutputSettings;

// Fields not set here keep their defaults.
OutputSettings switches(bool formatting, bool symbols, NumbersMode numbers) {
  OutputSettings s;
  s.spoken_formatting = formatting;
  s.spoken_symbols = symbols;
  s.numbers = numbers;
  return s;
}

const OutputSettings all_off = switches(false, false, NumbersMode::auto_);

TEST(TranscriptRules, EverythingOffIsByteIdentical) {
  // This phrase occurs in none of the texts, so the expansion step runs and must still change
  // nothing.
  const std::vector<Snippet> none_match = {{"", "zzz", "Z"}};
  // The last text is given its length of 3, because without it the string would end at the NUL
  // byte.
  for (std::string text :
       {std::string(), std::string("hello new line world, comma 23 twenty three"),
        std::string("\xFF\xC3 new\r\nline \x80"), std::string("!?...,,;:"), std::string("0 1 2 3"),
        std::string("a\0b", 3)}) {
    EXPECT_EQ(apply_transcript_rules(text, all_off, std::nullopt), text);
    EXPECT_EQ(apply_transcript_rules(text, all_off, SnippetSource(none_match)), text);
  }
  // The fields the rules do not read change nothing.
  OutputSettings others = all_off;
  // Flipping each field, rather than setting it, makes the check hold whatever the default is.
  others.self_corrections = !others.self_corrections;
  others.formatting = !others.formatting;
  others.smart_spacing = !others.smart_spacing;
  EXPECT_EQ(apply_transcript_rules("new line comma 5", others, std::nullopt), "new line comma 5");
}

TEST(TranscriptRules, StepsAndTheirOrder) {
  // The cases keep spans into these vectors, not copies, so the vectors must outlive the loop
  // below.
  const std::vector<Snippet> email = {{"", "my email", "me@example.com"}};
  const std::vector<Snippet> hello = {{"", "hello", "Hi there"}};
  // Two spellings show which form reaches the snippets. In digits mode "room five" becomes "room
  // 5" first and gives "R5"; with everything off it stays as spoken and gives "RF".
  const std::vector<Snippet> numbered = {{"", "room 5", "R5"}, {"", "room five", "RF"}};
  // The phrase contains the quote marks themselves, so it can match only after the first table has
  // turned "open quote x close quote" into "\"x\"".
  const std::vector<Snippet> quoted = {{"", "\"x\"", "QX"}};
  const std::vector<Snippet> empty;
  struct Case {
    std::string text;
    OutputSettings settings;
    SnippetSource snippets;
    std::string result;
  };
  const OutputSettings lb = switches(true, false, NumbersMode::auto_);
  const OutputSettings sy = switches(false, true, NumbersMode::auto_);
  const OutputSettings lb_sy = switches(true, true, NumbersMode::auto_);
  // In "5 hyphen 6" the symbols step makes "5-6" before numbers are looked at, and the words mode
  // then leaves those digits as they are.
  const Case cases[] = {
      {"hello new line world", lb, std::nullopt, "hello\nworld"},
      {"hello new line world", all_off, std::nullopt, "hello new line world"},
      {"a comma b", sy, std::nullopt, "a, b"},
      {"I have 23 boxes", switches(false, false, NumbersMode::words), std::nullopt,
       "I have twenty-three boxes"},
      {"I have twenty three boxes", switches(false, false, NumbersMode::digits), std::nullopt,
       "I have 23 boxes"},
      {"My email.", all_off, email, "me@example.com"},
      {"send to my email please", all_off, email, "send to me@example.com please"},
      {"send to my email please", all_off, std::nullopt, "send to my email please"},
      {"send to my email please", all_off, SnippetSource(empty), "send to my email please"},
      // Snippets see the formatted text: the line feed is white space after the phrase.
      {"hello new line", lb, hello, "Hi there"},
      {"hello new line", all_off, hello, "Hi there new line"},
      // Symbols see the quotes of the first table; the words step sees the symbols.
      {"new line comma x", lb_sy, std::nullopt, "\n, x"},
      {"open quote x close quote", lb, quoted, "\"QX\""},
      {"5 hyphen 6", switches(false, true, NumbersMode::words), std::nullopt, "5-6"},
      {"room five", switches(false, false, NumbersMode::digits), numbered, "R5"},
      {"room five", all_off, numbered, "RF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(apply_transcript_rules(c.text, c.settings, c.snippets), c.result) << c.text;
  }
}

// The first table joins the lines as "twenty three\nhashtag ok", the second turns "hashtag " into
// "#", and the numbers step writes 23.
TEST(TranscriptRules, FormattingStopsBeforeSnippets) {
  const OutputSettings all_on = switches(true, true, NumbersMode::digits);
  EXPECT_EQ(apply_spoken_formatting("twenty three new line hashtag ok", all_on), "23\n#ok");
}

TEST(TranscriptRules, ArbitraryBytesNeverLost) {
  const std::vector<Snippet> snippets = {{"", "x", "Y"}};
  for (NumbersMode mode : {NumbersMode::auto_, NumbersMode::words, NumbersMode::digits}) {
    const OutputSettings on = switches(true, true, mode);
    // Every byte value, in a text with no spoken commands, numbers or phrases.
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
      // Leaves out the 62 ASCII letters and digits, so 194 of the 256 byte values remain. They
      // stand in rising order, so no lead byte is followed by a continuation byte and each byte
      // from 0x80 up is malformed UTF-8.
      if (b < '0' || (b > '9' && b < 'A') || (b > 'Z' && b < 'a') || b > 'z') {
        bytes.push_back(static_cast<char>(b));
      }
    }
    EXPECT_EQ(apply_transcript_rules(bytes, on, SnippetSource(snippets)), bytes);
  }
}

// Texts cut from a speech service's output at any byte: every byte that is not
// part of well-formed UTF-8 must reach the output, in order, whatever fires.
TEST(TranscriptRules, StrayBytesSurviveEveryRule) {
  // Mixes halves of phrases, number words, marks and broken UTF-8, so that joining them at random
  // puts stray bytes right beside and inside would-be matches.
  const char* const pieces[] = {"new ",     "line",   " comma",       "\xFF",        "\xC3",
                                "\xE2\x80", "5",      "twenty ",      "one ",        "at ",
                                "three ",   "oh ",    "\n",           ".",           ",",
                                "my email", " ",      "\xE2\x80\x99", "1,234",       "(",
                                ")",        "point ", "percent",      "open quote ", "hashtag"};
  const std::vector<Snippet> snippets = {{"", "my email", "A"}, {"", "one", "B"}};
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::uint32_t seed = 1;
  // Unsigned arithmetic wraps on overflow by definition. The shift keeps the upper 16 bits,
  // because the low bits of such a generator repeat after short periods.
  const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // The count is drawn once, in the initialiser, and lies between 0 and 11; zero gives an empty
    // text.
    for (int n = static_cast<int>(next() % 12); n > 0; --n)
      text += pieces[next() % std::size(pieces)];
    // Gathers the original bytes of the malformed parts, in order, as the decoder marks them.
    std::string stray;
    for (const auto& s : api::snippet_model::decode_utf8(text)) {
      if (s.value == api::snippet_model::invalid_scalar) stray += text.substr(s.offset, s.size);
    }
    const OutputSettings settings =
        switches(next() % 2, next() % 2, static_cast<NumbersMode>(next() % 3));
    const std::string out = apply_transcript_rules(text, settings, SnippetSource(snippets));
    // Looks for the stray bytes as a subsequence of the output, so other bytes may stand between
    // them. With \xFF\xC3 expected, an output of "a\xFF,\xC3" counts up to 2 and passes, while one
    // without \xC3 stops at 1.
    std::size_t found = 0;
    for (char b : out) {
      if (found < stray.size() && b == stray[found]) ++found;
    }
    EXPECT_EQ(found, stray.size()) << text;
  }
}

}  // namespace
}  // namespace talvo::spoken
