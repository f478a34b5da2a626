// The unit a press selects in a field: characters, words and lines, with inline pills
// taken whole, and the whole text of secure and single-line fields.
#include "kelp/selection/range_at.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelp::selectable {
namespace {

using window_state::ByteRange;
using window_state::Granularity;

el::Mark pill(std::uint32_t start, std::uint32_t end) {
  return {.kind = el::MarkKind::Pill, .range = {start, end}};
}

el::EditState field(std::string text, std::vector<el::Mark> marks,
                    std::optional<el::LineMode> mode = el::LineMode::Multi, std::uint8_t secure = 0) {
  el::EditState s = el::EditState::from_text(text);
  s.marks = std::move(marks);
  s.mode = mode;
  s.secure = secure;
  return s;
}

TEST(RangeAt, CharactersWordsAndLinesAroundPills) {
  // "ab PILLX cd\nef gh": the pill is "PILLX" at [3, 8); the first line ends at 12.
  const std::string text = "ab PILLX cd\nef gh";
  struct Case {
    const char* name;
    std::vector<el::Mark> marks;
    std::uint64_t offset;
    Granularity unit;
    ByteRange want;
  } cases[] = {
      {"a character is the offset", {pill(3, 8)}, 1, Granularity::character, {1, 1}},
      {"inside a pill, nearer its start", {pill(3, 8)}, 4, Granularity::character, {3, 3}},
      {"inside a pill, nearer its end", {pill(3, 8)}, 6, Granularity::character, {8, 8}},
      {"a tie goes to the end", {pill(3, 7)}, 5, Granularity::character, {7, 7}},
      {"on a pill's start is not inside it", {pill(3, 8)}, 3, Granularity::character, {3, 3}},
      {"a word in a pill is the pill", {pill(3, 8)}, 4, Granularity::word, {3, 8}},
      {"a word beside a pill", {pill(3, 8)}, 1, Granularity::word, {0, 2}},
      {"a word after a pill", {pill(3, 8)}, 9, Granularity::word, {9, 11}},
      {"a line through a pill is the line", {pill(3, 8)}, 4, Granularity::line, {0, 12}},
      {"a line on the second line", {pill(3, 8)}, 14, Granularity::line, {12, 17}},
      {"a pill across a line feed is no pill", {pill(9, 14)}, 10, Granularity::character, {10, 10}},
      {"a pill past the text is no pill", {pill(15, 30)}, 16, Granularity::character, {16, 16}},
      {"an empty pill is no pill", {pill(4, 4)}, 4, Granularity::word, {3, 8}},
      {"other marks are not units", {{.kind = el::MarkKind::Bold, .range = {3, 8}}}, 4, Granularity::character,
       {4, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range_at(field(text, c.marks), c.offset, c.unit), c.want) << c.name;
  }
}

// A word or line that reaches into a pill takes all of it, at either end.
TEST(RangeAt, WordsThatReachIntoAPillTakeItWhole) {
  // "abPILL cd": the pill "PILL c" at [2, 8) begins inside the word "abPILL".
  const el::EditState s = field("abPILL cd", {pill(2, 8)});
  EXPECT_EQ(range_at(s, 0, Granularity::word), (ByteRange{0, 8}));  // the end moves to the pill's end
  EXPECT_EQ(range_at(s, 8, Granularity::word), (ByteRange{2, 9}));  // the start moves to the pill's start
}

TEST(RangeAt, SecureAndSingleLineFields) {
  constexpr el::LineMode single = el::LineMode::Single, multi = el::LineMode::Multi;
  struct Case {
    const char* name;
    el::LineMode mode;
    std::uint8_t secure;
    Granularity unit;
    ByteRange want;
  } cases[] = {
      {"a line of a single-line field", single, 0, Granularity::line, {0, 11}},
      {"a word of a single-line field", single, 0, Granularity::word, {6, 11}},
      {"a word of a secure field", single, 1, Granularity::word, {0, 11}},
      {"a line of a secure field", multi, 1, Granularity::line, {0, 11}},
      {"a character of a secure field places the caret", single, 1, Granularity::character, {7, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(range_at(field("hello world", {}, c.mode, c.secure), 7, c.unit), c.want) << c.name;
  }
}

TEST(RangeAt, OffsetsMoveBackToTheirCharacter) {
  const el::EditState s = field("\xC3\xA9t\xC3\xA9", {});  // "été"
  EXPECT_EQ(range_at(s, 1, Granularity::character), (ByteRange{0, 0}));
  EXPECT_EQ(range_at(s, 4, Granularity::character), (ByteRange{3, 3}));
  EXPECT_EQ(range_at(s, 99, Granularity::character), (ByteRange{5, 5}));
  EXPECT_EQ(range_at(field("", {}), 0, Granularity::word), (ByteRange{0, 0}));
}

}  // namespace
}  // namespace kelp::selectable
