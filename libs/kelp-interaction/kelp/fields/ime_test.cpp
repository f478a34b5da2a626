// Input-method events on a field's edit state: pre-edits show without
// changing the text, commits are undo steps of their own, secure fields take
// nothing.
#include "kelp/fields/ime.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/fields/history.h"

namespace kelp::edit::input {
namespace {

using kelp::input::ImeEvent;
using kelp::input::ImeKind;

// Anchor and caret are byte offsets, stored as given without snapping. The mode defaults to Multi,
// so a case that needs the single-line cleaning has to ask for it.
el::EditState state(std::string text, std::uint32_t anchor, std::uint32_t caret,
                    std::optional<el::LineMode> mode = el::LineMode::Multi) {
  el::EditState s = el::EditState::from_text(text);
  s.anchor = anchor;
  s.caret = caret;
  s.mode = mode;
  return s;
}

ImeEvent preedit(std::string text, std::optional<std::pair<std::uint32_t, std::uint32_t>> range = std::nullopt) {
  return {.kind = ImeKind::preedit, .text = std::move(text), .range = range};
}
ImeEvent commit(std::string text) { return {.kind = ImeKind::commit, .text = std::move(text), .range = std::nullopt}; }

// Runs each case's events in order on one state, then compares the stored text and the displayed
// text separately, since a pre-edit may change only the second.
TEST(Ime, EventsChangeTheCompositionAndTheText) {
  struct Case {
    const char* name;
    el::EditState before;
    std::vector<ImeEvent> events;
    std::string text;
    std::optional<el::Composition> composition;
    std::string shown;  // the display text
    std::pair<std::uint32_t, std::uint32_t> selection;
  };
  const auto composed = [](std::string t, std::optional<el::TextRange> c) { return el::Composition{t, c}; };
  // Offsets count UTF-8 bytes, and each kana or kanji here takes three. In "かな" the cursor {5, 1}
  // has 5 inside the second character, which snaps to 3, and 1 inside the first, which snaps to 0;
  // put in order that is {0, 3}. After "a漢" the caret stands at 1 + 3 = 4.
  const std::vector<Case> cases = {
      {"a pre-edit shows at the caret and leaves the text", state("ab", 1, 1), {preedit("か", {{3, 3}})}, "ab",
       composed("か", el::TextRange{3, 3}), "aかb", {1, 1}},
      {"a pre-edit shows in place of the selection", state("abcd", 1, 3), {preedit("x")}, "abcd", composed("x", {}),
       "axd", {1, 3}},
      {"a cursor inside a character moves to its start, in order", state("", 0, 0), {preedit("かな", {{5, 1}})}, "",
       composed("かな", el::TextRange{0, 3}), "かな", {0, 0}},
      {"a later pre-edit replaces the earlier one", state("a", 1, 1), {preedit("k"), preedit("か")}, "a",
       composed("か", {}), "aか", {1, 1}},
      {"an empty pre-edit removes the composition, text untouched", state("ab", 1, 1), {preedit("k"), preedit("")}, "ab",
       std::nullopt, "ab", {1, 1}},
      {"a commit replaces the selection and ends the composition", state("abcd", 1, 3), {preedit("か"), commit("漢")},
       "a漢d", std::nullopt, "a漢d", {4, 4}},
      {"a commit into a single line loses its line breaks", state("", 0, 0, el::LineMode::Single),
       {commit("a\r\nb")}, "ab", std::nullopt,
       "ab", {2, 2}},
      {"a multi-line commit keeps one line feed for CR LF", state("", 0, 0), {commit("a\r\nb")}, "a\nb", std::nullopt,
       "a\nb", {3, 3}},
      {"a commit of nothing but controls deletes the selection", state("abc", 0, 2, el::LineMode::Single),
       {commit("\t\n")}, "c",
       std::nullopt, "c", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const, so the events work on a copy.
    el::EditState s = c.before;
    for (const ImeEvent& e : c.events) {
      const KeyOutcome out = on_ime(s, e);
      EXPECT_FALSE(out.clipboard || out.submit || out.blur);
    }
    EXPECT_EQ(s.text, c.text);
    // Presence is compared first: the guard below skips the field checks when either side is
    // empty, and would otherwise let a missing composition pass unnoticed.
    EXPECT_EQ(s.composition.has_value(), c.composition.has_value());
    if (s.composition && c.composition) {
      EXPECT_EQ(s.composition->text, c.composition->text);
      EXPECT_EQ(s.composition->cursor, c.composition->cursor);
    }
    EXPECT_EQ(s.display_text().text, c.shown);
    EXPECT_EQ(std::pair(s.anchor, s.caret), c.selection);
  }
}

// Starts with a composition written straight into the state, because on_ime itself stores none
// while the field is secure. The commit must clear it and leave "pw" alone.
TEST(Ime, ASecureFieldDropsThePreeditAndIgnoresCommits) {
  el::EditState s = state("pw", 2, 2);
  s.secure = 1;
  s.composition = el::Composition{.text = "か", .cursor = std::nullopt};
  on_ime(s, commit("x"));
  EXPECT_EQ(s.text, "pw");
  EXPECT_FALSE(s.composition);
  on_ime(s, preedit("k"));
  EXPECT_FALSE(s.composition);
}

// Typing surrounds two commits in a row, so a commit that merged with a key before it, a key after
// it or the other commit would make an undo skip one of the listed texts. The pre-edit must add no
// step either.
TEST(Ime, EachCommitIsOneUndoStepThatNeverJoinsTyping) {
  el::EditState s = state("", 0, 0);
  on_key(s, {.key = el::TextKey{"a"}});
  on_ime(s, preedit("か"));
  on_ime(s, commit("漢"));
  on_ime(s, commit("字"));
  on_key(s, {.key = el::TextKey{"b"}});
  ASSERT_EQ(s.text, "a漢字b");
  const std::vector<std::string> steps = {"a漢字", "a漢", "a", ""};
  for (const std::string& want : steps) {
    ASSERT_TRUE(undo(s));
    EXPECT_EQ(s.text, want);
  }
}

}  // namespace
}  // namespace kelp::edit::input
