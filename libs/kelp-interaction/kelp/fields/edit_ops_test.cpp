// Plain-text editing of a field's state: keys, replacement and selection,
// always on character boundaries.
#include "kelp/fields/edit_ops.h"

#include <gtest/gtest.h>

namespace kelp::edit {
namespace {

// Sets the offsets as given, without snapping, so a case can start with a caret inside a
// character.
el::EditState state(std::string text, std::uint32_t anchor, std::uint32_t caret,
                    std::optional<el::LineMode> mode = el::LineMode::Multi) {
  el::EditState s = el::EditState::from_text(text);
  s.anchor = anchor;
  s.caret = caret;
  s.mode = mode;
  return s;
}

// Offsets are in bytes and "é" takes two, so the end of "aé" is 3 and one step left from there is
// 1. Cases that leave out `submit` and `blur` expect false.
TEST(EditOps, KeysEditOnCharacterBoundaries) {
  struct Case {
    const char* name;
    el::EditState before;
    el::KeyEvent key;
    std::string text;
    std::pair<std::uint32_t, std::uint32_t> after;  // anchor, caret
    bool submit, blur;
  };
  using el::NamedKey;
  const std::vector<Case> cases = {
      {"Backspace removes a whole two-byte character", state("aé", 3, 3), {.key = NamedKey::Backspace}, "a", {1, 1}},
      {"Delete removes the character after the caret", state("aéb", 1, 1), {.key = NamedKey::Delete}, "ab", {1, 1}},
      {"Left steps over a whole character", state("aé", 3, 3), {.key = NamedKey::Left}, "aé", {1, 1}},
      {"Shift+Right extends the selection", state("abc", 1, 1), {.key = NamedKey::Right, .shift = true}, "abc", {1, 2}},
      {"Right collapses a selection to its end", state("abc", 0, 2), {.key = NamedKey::Right}, "abc", {2, 2}},
      {"Home goes to the start of the caret's line", state("ab\ncd", 4, 4), {.key = NamedKey::Home}, "ab\ncd", {3, 3}},
      {"End goes to the end of the caret's line", state("ab\ncd", 1, 1), {.key = NamedKey::End}, "ab\ncd", {2, 2}},
      {"Enter breaks a multi-line field's line", state("ab", 1, 1), {.key = NamedKey::Enter}, "a\nb", {2, 2}},
      {"Enter submits a single-line field", state("ab", 1, 1, el::LineMode::Single), {.key = NamedKey::Enter}, "ab",
       {1, 1}, true},
      {"Escape leaves the field", state("ab", 1, 1), {.key = NamedKey::Escape}, "ab", {1, 1}, false, true},
      {"typed text replaces the selection", state("abcd", 1, 3), {.key = el::TextKey{"é"}}, "aéd", {3, 3}},
      {"a caret inside a character is moved back to its start", state("é", 1, 1), {.key = el::TextKey{"x"}}, "xé",
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = c.before;
    // No layout is passed, so Home and End work on the lines between line feeds.
    const KeyOutcome out = on_key(s, c.key);
    EXPECT_EQ(s.text, c.text);
    EXPECT_EQ(std::pair(s.anchor, s.caret), c.after);
    EXPECT_EQ(out.submit, c.submit);
    EXPECT_EQ(out.blur, c.blur);
  }
}

// Checks both ways out of a field, the copy shortcut's plain text and the HTML export, against the
// same selection. Nothing selected shows as nullopt in one and as an empty string in the other.
TEST(EditOps, CopiesGiveTheSelectionUnlessSecure) {
  struct Case {
    const char* name;
    bool secure;
    std::uint32_t anchor, caret;
    std::optional<std::string> clipboard;
    std::string html;
  };
  const std::vector<Case> cases = {
      {"a selection copies as text and an escaped paragraph", false, 0, 3, "a<b", "<p>a&lt;b</p>"},
      {"an empty selection copies nothing", false, 2, 2, std::nullopt, ""},
      {"a secure selection copies nothing", true, 0, 3, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = state("a<b", c.anchor, c.caret);
    s.secure = c.secure ? 1 : 0;
    EXPECT_EQ(on_key(s, {.key = el::CommandKey{U'c'}, .cmd = true}).clipboard, c.clipboard);
    EXPECT_EQ(copy_selection(s), c.html);
  }
}

// Calls replace_selection directly, so the filter and the mask rule are tested without the key
// handling in on_key.
TEST(EditOps, ReplacementsAreCleanedForTheFieldAndHiddenMasksTakeTheWholeText) {
  struct Case {
    const char* name;
    el::EditState before;
    std::string text;
    std::string after;
    std::uint32_t caret;
  };
  // `touched` is set to 1 so that the rule for the first edit of an untouched mask stays out of
  // these cases; it would replace the whole secret even with a bare caret.
  const auto secret = [](std::uint32_t anchor, std::uint32_t caret, el::LineMode mode, bool revealed) {
    el::EditState s = state("secret", anchor, caret, mode);
    s.secure = 1;
    s.revealed = revealed ? 1 : 0;
    s.touched = 1;
    return s;
  };
  // The same caret at 2 gives two results: under a hidden multi-line mask "x" lands after all 6
  // bytes, with the caret at 7, while a revealed or single-line secret takes it in place, with the
  // caret at 3. In the control case the filter leaves nothing, yet the selected "ab" is still
  // deleted.
  const std::vector<Case> cases = {
      {"several lines run together in a single line", state("", 0, 0, el::LineMode::Single), "a\nb\r\nc", "abc", 3},
      {"CR LF becomes one line feed in a multi-line field", state("", 0, 0), "a\r\nb", "a\nb", 3},
      {"only controls into a single line delete the selection", state("abc", 0, 2, el::LineMode::Single), "\t\n",
       "c", 0},
      {"a caret inside a hidden mask counts as at its end", secret(2, 2, el::LineMode::Multi, false), "x",
       "secretx", 7},
      {"a selection inside a hidden mask takes the whole text", secret(1, 3, el::LineMode::Multi, false), "x", "x", 1},
      {"a revealed secret keeps its caret", secret(2, 2, el::LineMode::Multi, true), "x", "sexcret", 3},
      {"a single-line secret keeps its caret", secret(2, 2, el::LineMode::Single, false), "x", "sexcret", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = c.before;
    replace_selection(s, c.text);
    EXPECT_EQ(s.text, c.after);
    EXPECT_EQ(std::pair(s.anchor, s.caret), std::pair(c.caret, c.caret));
  }
}

// Follows `touched` through its cycle: unset, set by the first edit, and cleared again by
// reset_text.
TEST(EditOps, TheFirstEditOfAnUntouchedHiddenMaskReplacesTheSecret) {
  el::EditState s = state("secret", 2, 2);
  s.secure = 1;
  EXPECT_EQ(s.touched, 0);
  // The caret at 2 plays no part: the untouched mask is replaced from 0 to 6, leaving "x" alone.
  on_key(s, {.key = el::TextKey{"x"}});
  EXPECT_EQ(s.text, "x");
  EXPECT_EQ(s.touched, 1);
  // Now that the text is touched, the caret counts as at the end and the letter is added to what
  // was typed.
  on_key(s, {.key = el::TextKey{"y"}});
  EXPECT_EQ(s.text, "xy");
  s.reset_text("secret");
  EXPECT_EQ(s.touched, 0);
  // After the reset, one Backspace with no selection removes all six letters, not just the last.
  on_key(s, {.key = el::NamedKey::Backspace});
  EXPECT_EQ(s.text, "");
}

}  // namespace
}  // namespace kelp::edit
