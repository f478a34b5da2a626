/*
 * Checks the decoder, the encoder and the validity scan against byte strings written out by hand.
 * The accepted cases sit at the edges of each length and go both ways, from bytes to value and
 * back. The refused ones cover the ways a sequence can be malformed, and the last test pins down
 * the offset at which a scan stops.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace base {
namespace {

TEST(Utf8, DecodesAndEncodesEveryLengthUpToItsLimits) {
  struct Case {
    std::string text;
    char32_t value;
    std::size_t size;
  };
  // The zero character needs the counted constructor, since a string made from a literal would end
  // before it and be empty.
  const Case cases[] = {
      {std::string(1, '\0'), 0x0, 1}, {"A", 0x41, 1},     {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},          {"\xC3\xA9", 0xE9, 2}, {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},     {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},    {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},    {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x8E\xA4", 0x1F3A4, 4}, {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
  };
  for (const Case& c : cases) {
    // The extra text shows that decoding stops at the character's own end instead of needing the
    // input to end there.
    const auto decoded = decode_utf8_char(c.text + "rest");
    // This must stop the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(decoded) << std::hex << static_cast<std::uint32_t>(c.value);
    EXPECT_EQ(decoded->value, c.value);
    EXPECT_EQ(decoded->size, c.size) << std::hex << static_cast<std::uint32_t>(c.value);
    std::string encoded;
    append_utf8(encoded, c.value);
    EXPECT_EQ(encoded, c.text) << std::hex << static_cast<std::uint32_t>(c.value);
  }
}

TEST(Utf8, RefusesOverlongFormsSurrogatesAndValuesPastTheLastCharacter) {
  const char* const bad[] = {
      "\xC0\xAF",          "\xC1\xBF",          // overlong two-byte forms of ASCII
      "\xE0\x80\xAF",      "\xE0\x9F\xBF",      // overlong three-byte forms
      "\xF0\x80\x80\xAF",  "\xF0\x8F\xBF\xBF",  // overlong four-byte forms
      "\xED\xA0\x80",      "\xED\xBF\xBF",      // surrogates U+D800 and U+DFFF
      "\xF4\x90\x80\x80",  "\xF5\x80\x80\x80",  // U+110000 and beyond
      "\xF8\x88\x80\x80\x80", "\xFF",           // lead bytes UTF-8 never uses
      "\x80",              "\xBF",              // a continuation byte alone
      "\xE2\x82",          "\xF0\x9F\x8E",      // cut short
      "\xE2\x28\xA1",      "\xC3\x41",          // a lead byte before a non-continuation
  };
  for (const std::string text : bad) {
    EXPECT_FALSE(decode_utf8_char(text)) << ::testing::PrintToString(text);
    EXPECT_FALSE(is_valid_utf8(text)) << ::testing::PrintToString(text);
  }
  EXPECT_FALSE(decode_utf8_char(""));
}

// The offset is that of the lead byte, not of the byte that breaks the sequence: "ab" followed by
// E2 82 gives 2, although the text runs out at 4. In the case with C0 AF, the é takes two bytes,
// so the bad byte is at 6.
TEST(Utf8, FindsTheFirstByteThatStartsNoCharacter) {
  const struct {
    std::string text;
    std::optional<std::size_t> first_invalid;
  } cases[] = {
      {"", std::nullopt},
      {"plain, caf\xC3\xA9, \xE2\x82\xAC, \xF0\x9F\x8E\xA4", std::nullopt},
      {"bad \xFF byte", 4},
      {"caf\xC3\xA9 \xC0\xAF", 6},
      {"\xE2\x82\xAC\xED\xA0\x80", 3},
      {"ab\xE2\x82", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_invalid_utf8(c.text), c.first_invalid) << ::testing::PrintToString(c.text);
    EXPECT_EQ(is_valid_utf8(c.text), !c.first_invalid) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace base
