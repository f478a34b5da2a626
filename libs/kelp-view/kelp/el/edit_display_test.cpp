// Where a range of a field's text shows in its displayed text.
#include "kelp/el/edit_display.h"

#include <gtest/gtest.h>

namespace kelp::el {
namespace {

// The accented letter takes two bytes, so the text has six bytes but five characters: the plain
// rows keep byte offsets, while the bullet rows count characters and end at 15. The mask rows give
// 0 to 36 for any non-empty selection of a non-empty text.
TEST(DisplayRange, PlainBulletsOrTheWholeMask) {
  constexpr LineMode single = LineMode::Single, multi = LineMode::Multi;
  struct Case {
    const char* name;
    const char* text;
    std::uint8_t secure, revealed;
    LineMode mode;
    std::uint32_t a, b;
    TextRange shown;
  } cases[] = {
      {"plain", "h\xC3\xA9llo", 0, 0, single, 1, 3, {1, 3}},
      {"plain, past the end", "hello", 0, 0, single, 2, 99, {2, 5}},
      {"revealed", "h\xC3\xA9llo", 1, 1, single, 1, 3, {1, 3}},
      {"hidden: three bytes a character", "h\xC3\xA9llo", 1, 0, single, 1, 3, {3, 6}},
      {"hidden, to the end", "h\xC3\xA9llo", 1, 0, single, 0, 99, {0, 15}},
      {"hidden, empty", "h\xC3\xA9llo", 1, 0, single, 3, 3, {6, 6}},
      {"hidden mask", "h\xC3\xA9llo", 1, 0, multi, 1, 3, {0, 36}},
      {"hidden mask, empty selection", "h\xC3\xA9llo", 1, 0, multi, 2, 2, {0, 0}},
      {"hidden mask, empty text", "", 1, 0, multi, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    EditState s = EditState::from_text(c.text);
    s.secure = c.secure;
    s.revealed = c.revealed;
    s.mode = c.mode;
    const TextRange got = display_range(s, c.a, c.b);
    EXPECT_EQ(got.start, c.shown.start) << c.name;
    EXPECT_EQ(got.end, c.shown.end) << c.name;
  }
}

// Offset 2 is the second byte of the accented letter. The check runs only for a hidden single-line
// field: a shown one just caps its offsets, and the fixed mask ignores where they fall.
TEST(DisplayRangeDeathTest, AnOffsetInsideAHiddenCharacterStopsTheProgram) {
  EditState s = EditState::from_text("h\xC3\xA9llo");
  s.secure = 1;
  s.mode = LineMode::Single;
  EXPECT_DEATH(display_range(s, 2, 3), "display offset inside a character");
}

}  // namespace
}  // namespace kelp::el
