#include "base/white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(WhiteSpace, IsTheUnicodePropertyNotJustAscii) {
  for (char32_t c : {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                     0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Format and zero-width characters look blank but are not White_Space.
  for (char32_t c : {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x200B, 0x200D, 0x2060, 0xFEFF, 0x180E, 0x200B}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
}

TEST(WhiteSpace, TrimsBothEndsOnly) {
  const struct {
    std::string text, trimmed;
  } cases[] = {
      {"", ""},
      {" \t\n", ""},
      {"\xC2\xA0\t x y\xE3\x80\x80\n", "x y"},
      {"a\xE2\x80\xA8", "a"},
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},  // U+200B stays
      {" \xFF ", "\xFF"},                     // a stray byte is not white space
      {"  \xE2\x82 ", "\xE2\x82"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << ::testing::PrintToString(c.text);
}

}  // namespace
}  // namespace base
