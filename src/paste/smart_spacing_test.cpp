/*
 * Checks the spacing rules as tables, first for the single character and then for whole texts, and
 * last the full path through the caret service. Nothing here needs a window, since the service
 * answers without looking at the target.
 */
#include "paste/smart_spacing.h"

#include <gtest/gtest.h>

namespace talvo::paste {
namespace {

TEST(WantsSpaceAfter, FollowsTheCharacterClasses) {
  struct Case {
    char32_t c;
    bool space;
  };
  // 0x65E5 and 0x30AB are letters but ideographic or kana, so they take no space. 0x3002 is a full
  // stop that is not among the closing marks, and opening marks such as 0x201C take none either.
  const Case cases[] = {
      {U'a', true},    {U'Z', true},    {U'7', true},    {0xE9, true},     {0x0416, true},  // é, Cyrillic
      {0x0663, true},  {0x00B2, true},                                                    // Arabic-Indic 3, superscript 2
      {0x3002, false}, {0x65E5, false}, {0x30AB, false}, {0xFF76, false},  {0x20000, false},
      {U'!', true},    {U'%', true},    {U')', true},    {0x2019, true},   {0x201D, true},  {0x2026, true},
      {0xBB, true},    {0x1F600, true}, {0x2605, true},  {0xFE0F, true},
      {U'(', false},   {U'-', false},   {U' ', false},   {0xA0, false},    {U'"', false},   {0x201C, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wants_space_after(c.c), c.space) << std::hex << std::uint32_t(c.c);
}

TEST(SpaceForCaret, AddsOneSpaceOnlyWhereTheTextWouldRunOn) {
  struct Case {
    char32_t before;
    std::string text, result;
  };
  // The ellipsis row spells 0x2026 in three UTF-8 bytes, so the first character must be decoded
  // and not taken as one byte. The row with 0xFFFFFFFF is the unknown caret.
  const Case cases[] = {
      {U'a', "hello", " hello"},        {0x3002, "hello", "hello"},    {0x65E5, "hello", "hello"},
      {U'!', "next", " next"},          {0x1F600, "next", " next"},    {U'(', "inside", "inside"},
      {U'-', "dash", "dash"},           {U'a', ", then", ", then"},    {U'a', "\xE2\x80\xA6", "\xE2\x80\xA6"},
      {U'a', " spaced", " spaced"},     {U'a', "", ""},                {0xFFFFFFFF, "unknown", "unknown"},
  };
  // view_of lets the unchanged view and the newly built string be compared in the same way.
  for (const Case& c : cases) EXPECT_EQ(view_of(space_for_caret(c.before, c.text)), c.result) << c.text;
}

TEST(SmartSpacing, LeavesTheTextUnchangedBecauseTheCaretIsUnknown) {
  // Only "Hello" gets as far as the service; the other three are returned before the question is
  // asked.
  for (std::string text : {"Hello", ", and", "", " x"}) {
    const SpacedText out = smart_spacing(0x400001, text);
    ASSERT_TRUE(std::holds_alternative<std::string_view>(out)) << "no copy was made";
    // An equal pointer proves that the result is a view of the caller's own bytes and not an equal
    // copy.
    EXPECT_EQ(std::get<std::string_view>(out).data(), text.data());
  }
}

}  // namespace
}  // namespace talvo::paste
