#include "base/ascii.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Ascii, EqualIgnoringCaseFoldsOnlyAsciiLetters) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"Content-Length", "content-length", true},
      {"BEARER", "bearer", true},
      {"wayland", "WayLand", true},
      {"bearer", "bearer ", false},
      {"bearer", "bearex", false},
      {"@", "`", false},               // 0x40 and 0x60 sit next to the letters
      {"[", "{", false},               // and so do 0x5B and 0x7B
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII
      {"i", "\xC4\xB0", false},         // nor is the dotted capital I
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equals_ignoring_ascii_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace base
