// The texts of a row's element tree as records, pieces cut from them, and the
// capped append of the collected text.
#include "kelp/selection/rows/row_texts.h"

#include <gtest/gtest.h>

#include "kelp/selection/rows/collect.h"

namespace kelp::selection::rows {
namespace {

using el::El;

// The optional key decides how the text is named in its row: with a key the key is its path
// segment, without one its index among its siblings is.
El selectable(std::string text, std::optional<std::string> key = std::nullopt) {
  El e = El::text(std::move(text));
  e.text_mut().selectable = 1;
  if (key) e = std::move(e).key(*key);
  return e;
}

// A row: a text, an unkeyed column with a text and a secure text, a hidden
// part, and a keyed scope holding a text with a copy handler.
El row_of(el::FlexDirection direction) {
  // The secure text and the hidden part are here to be left out, so the test expects three records
  // from the five texts built.
  El secure = selectable("pin");
  secure.text_mut().secure = 1;
  El copied = selectable("e", "e");
  copied.handlers_mut().on_copy =
      el::SharedFn<std::optional<std::string>(const el::SelectedText&)>([](const el::SelectedText&) { return "x"; });
  return El::column()
      .direction(direction)
      .child(selectable("a", "a"))
      .child(El::column().child(selectable("b")).child(std::move(secure)))
      .child(El::group().hidden().child(selectable("d")))
      .child(El::group().key("s").selection_scope().child(std::move(copied)));
}

struct Want {
  std::string key_path, path_in_row;
  std::optional<std::string> scope;
  bool tab;
};

// The row is recorded once laid out as a row and once as a column, because only the tab flags may
// differ between the two. Ordinals count recorded texts only, so they run 0, 1, 2 although the
// secure text sits between the second and third.
TEST(RowTexts, RecordsTheSelectableTextsOfARowInOrder) {
  for (const auto direction : {el::FlexDirection::Row, el::FlexDirection::Column}) {
    const bool row = direction == el::FlexDirection::Row;
    std::vector<RowText> texts;
    std::vector<RowCopyHandler> handlers;
    row_texts(row_of(direction), {.list_key = "vp/list", .row_key = "r7", .row = 7, .scope = "app"}, texts, handlers);
    // "#1/#0" is the unkeyed column as second child of the row and the text as its first child.
    // The last text takes the keyed part's path as its scope in place of the "app" passed in. The
    // first text never has a tab, since nothing precedes it in the row.
    const std::vector<Want> want{{"vp/list/r7/a", "a", "app", false},
                                 {"vp/list/r7/#1/#0", "#1/#0", "app", row},
                                 {"vp/list/r7/s/e", "s/e", "vp/list/r7/s", row}};
    ASSERT_EQ(texts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(texts[i].key_path, want[i].key_path);
      EXPECT_EQ(texts[i].path_in_row, want[i].path_in_row);
      EXPECT_EQ(texts[i].scope, want[i].scope);
      EXPECT_EQ(texts[i].tab, want[i].tab) << i;
      EXPECT_EQ(texts[i].ordinal, i);
      EXPECT_EQ(texts[i].row, 7u);
      EXPECT_EQ(texts[i].row_key, "r7");
    }
    ASSERT_EQ(handlers.size(), 1u);
    EXPECT_EQ(handlers[0].key_path, "vp/list/r7/s/e");
  }
}

// When the row's root is the text, the row key stands for it: the path in the row is empty and its
// own key "ignored" stays out of the key path. The second call appends to the same vectors, so a
// size still at 1 shows that the hidden row added nothing.
TEST(RowTexts, ARowThatIsTextItselfOrHiddenWhole) {
  std::vector<RowText> texts;
  std::vector<RowCopyHandler> handlers;
  row_texts(selectable("whole", "ignored"), {.list_key = "l", .row_key = "r0"}, texts, handlers);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].path_in_row, "");
  EXPECT_EQ(texts[0].key_path, "l/r0");
  EXPECT_EQ(texts[0].ordinal, 0u);
  EXPECT_FALSE(texts[0].scope.has_value());
  // A stack whose rows yield no texts.
  row_texts(row_of(el::FlexDirection::Row), {.list_key = "l", .row_key = "r1", .hidden = true}, texts, handlers);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_TRUE(handlers.empty());
}

TEST(RowTexts, PiecesCutCopyableTextAndPathsRelativeToABase) {
  El e = selectable("[1] note", "t");
  // The skip covers the four bytes of "[1] ", which leaves "note" as the copyable part of the
  // eight bytes.
  e.text_mut().copy_skips = {{0, 4}};
  std::vector<RowText> texts;
  std::vector<RowCopyHandler> handlers;
  row_texts(std::move(e), {.list_key = "l", .row_key = "r"}, texts, handlers);
  const RowText& t = texts.at(0);
  struct Case {
    std::uint64_t start, end;
    std::optional<std::string_view> base;
    std::string key_path, text;
    bool whole;
  };
  // A piece is whole when it takes in all copyable text, so 0 to 8 and 4 to 8 both are, while 5 to
  // 8 loses the "n". Base "l" leaves "r" and base "l/r" leaves nothing, but "l/" is not cut off.
  // The length stays 8, skipped bytes included.
  for (const Case& c : std::vector<Case>{{0, 8, std::nullopt, "l/r", "note", true},
                                         {4, 8, "l", "r", "note", true},
                                         {5, 8, "l/r", "", "ote", false},
                                         {0, 3, "l/", "l/r", "", false}}) {
    const el::SelectedPiece p = piece_of_row_text(t, c.start, c.end, c.base);
    EXPECT_EQ(p.key_path, c.key_path);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.whole, c.whole) << c.start;
    EXPECT_EQ(p.text_length, 8u);
    EXPECT_EQ(p.own_key, std::optional<std::string>("t"));
  }
}

// The answer tells whether something was left out, not whether the text is full: five bytes plus
// five make exactly ten and give false. The separator counts too, so 8 + 1 leaves room for "a"
// alone, and a full text gets no separator. A character that does not fit is dropped whole, as 8 +
// 3 bytes would make 11.
TEST(AppendCapped, StopsAtTheLimitOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::string_view piece;
    std::optional<char> sep;
    std::string after;
    bool reached;
  };
  // Limit 10 throughout; "é" and "€" are two and three bytes.
  for (const Case& c : std::vector<Case>{{"12345678", "abcd", '\n', "12345678\na", true},
                                         {"1234567890", "abcd", '\n', "1234567890", true},
                                         {"12345", "abcde", std::nullopt, "12345abcde", false},
                                         {"1234567", "€x", std::nullopt, "1234567€", true},
                                         {"12345678", "€", std::nullopt, "12345678", true},
                                         {"123456789", "é", std::nullopt, "123456789", true}}) {
    // The append changes its text in place, so each case works on a copy.
    std::string text = c.text;
    EXPECT_EQ(append_capped(text, c.piece, c.sep, 10), c.reached) << c.text << " + " << c.piece;
    EXPECT_EQ(text, c.after);
  }
}

}  // namespace
}  // namespace kelp::selection::rows
