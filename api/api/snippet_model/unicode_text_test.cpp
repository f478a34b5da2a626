/*
 * Exercises the Unicode helpers on well-formed and broken text. The main promise under test is
 * that stray bytes survive: decoding, lower-casing and joining must return them in place, and
 * segmentation must step over them without losing the words around them. The other tables fix
 * character classes and word boundaries.
 */
#include "api/snippet_model/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace api::snippet_model {
namespace {

// Turns offsets into the words themselves, so that a failed comparison prints readable text.
std::vector<std::string> word_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const WordSpan& w : find_words(text))
    out.emplace_back(text.substr(w.begin, w.end - w.begin));
  return out;
}

TEST(UnicodeText, DecodingKeepsEveryByteOfMalformedText) {
  // Truncated, overlong, surrogate, out-of-range and stray continuation bytes.
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80|\xC3|\xC0\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\x80z";
  // The '|' separators take indexes too: 0 to 3 are the valid characters, 4 is a separator, 5 the
  // cut-off lead byte, 6 a separator, and 7 and 8 the two overlong bytes.
  const std::vector<Scalar> scalars = decode_utf8(text);
  std::string rebuilt;
  std::vector<char32_t> values;
  for (const Scalar& s : scalars) {
    rebuilt += text.substr(s.offset, s.size);
    values.push_back(s.value);
  }
  // Joining the slices gives back the input only if the offsets and sizes leave no gap or overlap.
  EXPECT_EQ(rebuilt, text);
  EXPECT_EQ(values[0], U'a');
  EXPECT_EQ(values[1], U'é');
  EXPECT_EQ(values[2], U'€');
  EXPECT_EQ(values[3], U'\U0001F600');
  EXPECT_EQ(values[5], invalid_scalar);  // lead byte cut short by '|'
  EXPECT_EQ(values[7], invalid_scalar);  // overlong
  EXPECT_EQ(values[8], invalid_scalar);
  EXPECT_EQ(values.back(), U'z');
  EXPECT_EQ(values[values.size() - 2], invalid_scalar);
}

TEST(UnicodeText, LastScalar) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t size;
  };
  // The cases run from one to four bytes, then to endings that form no character: a continuation
  // byte after a letter, a truncated sequence, and five continuation bytes, more than the search
  // steps back over. In those three the last byte alone is returned.
  const Case cases[] = {
      {"ab", U'b', 1},
      {"a\xC3\xA9", U'é', 2},
      {"x\xE2\x80\x99", U'\u2019', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"a\x80", invalid_scalar, 1},
      {"a\xE2\x80", invalid_scalar, 1},
      {"\x80\x80\x80\x80\x80", invalid_scalar, 1},
  };
  for (const Case& c : cases) {
    const Scalar s = last_scalar(c.text);
    EXPECT_EQ(s.value, c.value) << c.text;
    EXPECT_EQ(s.size, c.size) << c.text;
    EXPECT_EQ(s.offset + s.size, c.text.size()) << c.text;
  }
  EXPECT_EQ(last_scalar("").size, 0u);
}

TEST(UnicodeText, CharacterClasses) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680',
                     U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // The zero width space U+200B and U+180E do not have the White_Space property, despite their
  // spacing role.
  for (char32_t c : {U'a', U'_', U'\u200B', U'\u180E', U'\u0008', invalid_scalar}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Letters of any script, combining letters, and the numeric categories.
  for (char32_t c : {U'a', U'Z', U'7', U'é', U'ß', U'Ж', U'中', U'\u0663', U'\u2160', U'\u00BD'}) {
    EXPECT_TRUE(is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
  // The underscore is not alphanumeric by itself, although "my_email" is segmented as one word
  // below.
  for (char32_t c : {U' ', U'-', U'\'', U'_', U'€', U'\u2019', U'\U0001F600', invalid_scalar}) {
    EXPECT_FALSE(is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
}

TEST(UnicodeText, LowerCasing) {
  // "İ" grows from two bytes to three. In the case with \377 the stray byte splits the text into
  // separate runs, and the lone lead byte at the end is kept.
  const std::pair<std::string, std::string> cases[] = {
      {"HeLLo", "hello"},
      {"ÉCOLE", "école"},
      {"STRASSE straße", "strasse straße"},
      {"ΟΔΟΣ ΚΑΙ", "οδος και"},  // final sigma
      {"İ", "i\u0307"},          // full lower-casing grows the text
      {"A\377B\xC3", "a\377b\xC3"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(to_lower(in), want) << in;
}

TEST(UnicodeText, JoinWhiteSpaceRuns) {
  // U+200B is not white space, so it neither joins nor splits; \xFF is copied like any other
  // character.
  const std::pair<std::string, std::string> cases[] = {
      {"  a \t\n b  ", "a b"},  {"a\u00A0\u3000b", "a b"}, {"\r\n", ""}, {"", ""},
      {"a\u200Bb", "a\u200Bb"}, {"x\xFF  y", "x\xFF y"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(join_white_space_runs(in), want) << in;
}

TEST(UnicodeText, WordsFollowUnicodeWordBoundaries) {
  // Word boundaries keep "don't", "3.14" and "my_email" whole but divide "well-known" at the
  // hyphen. Han and hiragana give one word per character, and a katakana run stays together. A
  // stray byte separates the letters on either side of it.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {" ,.!? -- ", {}},
      {"hello, world!", {"hello", "world"}},
      {"don't stop", {"don't", "stop"}},
      {"Don\u2019t", {"Don\u2019t"}},
      {"3.14 is pi", {"3.14", "is", "pi"}},
      {"well-known", {"well", "known"}},
      {"my_email", {"my_email"}},
      {"café 中文", {"café", "中", "文"}},
      {"東京へ行く", {"東", "京", "へ", "行", "く"}},
      {"カタカナです", {"カタカナ", "で", "す"}},
      {"a\377b c", {"a", "b", "c"}},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(word_texts(in), want) << in;
}

}  // namespace
}  // namespace api::snippet_model
